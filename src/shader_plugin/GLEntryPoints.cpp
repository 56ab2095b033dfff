#include "shader_plugin/GLEntryPoints.h"

#include <GL/glew.h>

namespace shader_plugin {
namespace {

bool sLoaded = false;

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
    };
    for (const void* entry : required)
        if (entry == nullptr) return false;
    return true;
}

}  // namespace

GLLoadResult loadGLEntryPoints()
{
    switch (glewInit()) {
    case GLEW_OK:
    case GLEW_ERROR_NO_GLX_DISPLAY:  // an EGL context: the GL entry points came first
        sLoaded = everyEntryPointPresent();
        return sLoaded ? GLLoadResult::Loaded : GLLoadResult::Failed;
    case GLEW_ERROR_NO_GL_VERSION:   // no context is current
        return GLLoadResult::NoContextYet;
    default:
        return GLLoadResult::Failed;
    }
}

bool glEntryPointsLoaded() { return sLoaded; }

}  // namespace shader_plugin
