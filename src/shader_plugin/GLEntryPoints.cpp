#include "shader_plugin/GLEntryPoints.h"

#include <GL/glew.h>

#include <atomic>
#include <mutex>

namespace shader_plugin {
namespace {

// Hosts must not overlap their calls, but some call code 1 from several
// threads at once: the flag is atomic, and glewInit, which writes GLEW's
// process-wide pointers, runs for one thread at a time.
std::atomic<bool> sLoaded{false};
std::mutex sLoading;

// Nothing may be called through an entry point that GLEW left null.
bool everyEntryPointPresent()
{
    const void* const required[] = {
        reinterpret_cast<const void*>(glActiveTexture),
        reinterpret_cast<const void*>(glAttachShader),
        reinterpret_cast<const void*>(glCompileShader),
        reinterpret_cast<const void*>(glCreateProgram),
        reinterpret_cast<const void*>(glCreateShader),
        reinterpret_cast<const void*>(glDeleteProgram),
        reinterpret_cast<const void*>(glDeleteShader),
        reinterpret_cast<const void*>(glDetachShader),
        reinterpret_cast<const void*>(glGetProgramInfoLog),
        reinterpret_cast<const void*>(glGetProgramiv),
        reinterpret_cast<const void*>(glGetShaderInfoLog),
        reinterpret_cast<const void*>(glGetShaderiv),
        reinterpret_cast<const void*>(glLinkProgram),
        reinterpret_cast<const void*>(glShaderSource),
        reinterpret_cast<const void*>(glUseProgram),
        reinterpret_cast<const void*>(glGetActiveUniform),
        reinterpret_cast<const void*>(glGetUniformLocation),
        reinterpret_cast<const void*>(glUniform1f),
        reinterpret_cast<const void*>(glUniform1i),
        reinterpret_cast<const void*>(glUniform2fv),
        reinterpret_cast<const void*>(glUniform3f),
        reinterpret_cast<const void*>(glUniform2f),
        reinterpret_cast<const void*>(glUniform4f),
        reinterpret_cast<const void*>(glUniform4fv),
        reinterpret_cast<const void*>(glBindAttribLocation),
    };
    for (const void* entry : required)
        if (entry == nullptr) return false;
    return true;
}

}  // namespace

GLLoadResult loadGLEntryPoints()
{
    const std::lock_guard<std::mutex> lock(sLoading);
    switch (glewInit()) {
    case GLEW_OK:
    case GLEW_ERROR_NO_GLX_DISPLAY: {  // an EGL context: the GL entry points came first
        const bool loaded = everyEntryPointPresent();
        sLoaded.store(loaded, std::memory_order_release);
        return loaded ? GLLoadResult::Loaded : GLLoadResult::Failed;
    }
    case GLEW_ERROR_NO_GL_VERSION:   // no context is current
        return GLLoadResult::NoContextYet;
    default:
        return GLLoadResult::Failed;
    }
}

bool glEntryPointsLoaded() { return sLoaded.load(std::memory_order_acquire); }

}  // namespace shader_plugin
