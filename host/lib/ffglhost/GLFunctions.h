// The OpenGL entry points beyond 1.1 that the host itself uses: framebuffer
// objects, one texture unit switch, a trivial shader program, the pixel
// buffer objects that frames are read back through, and the uniforms of a
// program.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace ffglhost {

// Finds an entry point by name in the current context's API (EGL, GLX or WGL).
using ProcAddressLoader = void (*(*)(const char*))();

struct GLFunctions {
    // Named after the GL functions they hold, without the gl.
    // NOLINTBEGIN(readability-identifier-naming)
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
    PFNGLACTIVETEXTUREPROC ActiveTexture;
    PFNGLCREATESHADERPROC CreateShader;
    PFNGLSHADERSOURCEPROC ShaderSource;
    PFNGLCOMPILESHADERPROC CompileShader;
    PFNGLGETSHADERIVPROC GetShaderiv;
    PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
    PFNGLDELETESHADERPROC DeleteShader;
    PFNGLCREATEPROGRAMPROC CreateProgram;
    PFNGLATTACHSHADERPROC AttachShader;
    PFNGLLINKPROGRAMPROC LinkProgram;
    PFNGLGETPROGRAMIVPROC GetProgramiv;
    PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog;
    PFNGLDELETEPROGRAMPROC DeleteProgram;
    PFNGLUSEPROGRAMPROC UseProgram;
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
    PFNGLUNIFORM1IPROC Uniform1i;
    PFNGLUNIFORM1FPROC Uniform1f;
    PFNGLGENBUFFERSPROC GenBuffers;
    PFNGLDELETEBUFFERSPROC DeleteBuffers;
    PFNGLBINDBUFFERPROC BindBuffer;
    PFNGLBUFFERDATAPROC BufferData;
    PFNGLMAPBUFFERRANGEPROC MapBufferRange;
    PFNGLUNMAPBUFFERPROC UnmapBuffer;
    PFNGLGETACTIVEUNIFORMPROC GetActiveUniform;  // ffgl-host check lists what a program reads
    // NOLINTEND(readability-identifier-naming)
};

// Fills every entry; throws HostError (Context) naming the first one that
// the context does not offer.
GLFunctions loadGLFunctions(ProcAddressLoader pLoader);

// Throws HostError (HostGL) when the error queue holds anything, after
// draining it, naming pWhat: the host's own work must never leave an error
// for the plugin to find and alert.
void throwOnHostGLError(const char* pWhat);

}  // namespace ffglhost
