// Loading of the OpenGL entry points beyond OpenGL 1.1 that instances use.
#pragma once

namespace shader_plugin {

enum class GLLoadResult {
    Loaded,        // every entry point the plugin calls is available
    NoContextYet,  // no context is current: try again when one is
    Failed,
};

// Runs glewInit for the context current on the calling thread. Hosts call
// initialise before they create any context, and headless hosts use EGL, for
// which GLEW loads the entry points and then fails to find a GLX display:
// both are told apart here from a real failure.
GLLoadResult loadGLEntryPoints();

// Whether a successful load has happened in this process; GLEW's pointers
// are process-wide.
bool glEntryPointsLoaded();

}  // namespace shader_plugin
