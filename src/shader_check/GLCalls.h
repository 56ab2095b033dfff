// The few OpenGL entry points the helper compiles and links with, loaded
// from its own context: it links neither GLEW nor anything of the plugin.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace shader_check {

struct GLCalls {
    // Named after the GL functions they hold, without the gl.
    // NOLINTBEGIN(readability-identifier-naming)
    PFNGLCREATESHADERPROC CreateShader = nullptr;
    PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
    PFNGLCOMPILESHADERPROC CompileShader = nullptr;
    PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
    PFNGLDELETESHADERPROC DeleteShader = nullptr;
    PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
    PFNGLATTACHSHADERPROC AttachShader = nullptr;
    PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
    PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;
    PFNGLUSEPROGRAMPROC UseProgram = nullptr;
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
    // NOLINTEND(readability-identifier-naming)

    // Whether every entry point was found.
    bool load(void* (*pLookUp)(const char*));
};

}  // namespace shader_check
