// OpenGL errors are shown to the user and change nothing else: the caller
// goes on with what it was doing, and its reply to the host is the same.
#pragma once

namespace shader_plugin {

// Empties the current context's error queue, one "OpenGL Error" alert per
// error in the order OpenGL reports them, the text from gluErrorString.
// Needs the host's context current.
void CheckGLErrors();

}  // namespace shader_plugin
