// The helper's context: Mesa on EGL's surfaceless platform, as the headless
// host has, so no display is needed. Compiling needs no rasteriser threads.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>

#include "../HelperSystem.h"

namespace shader_check {

bool createHeadlessContext()
{
    setenv("LP_NUM_THREADS", "0", 1);
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return false;
    const EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;
    if (!eglBindAPI(EGL_OPENGL_API)) return false;
    // The plugin's shaders are written for compatibility contexts.
    const EGLint compatibility[] = {
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
        EGL_NONE,
    };
    const EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, compatibility);
    return context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

void* lookUpGLProc(const char* pName) { return reinterpret_cast<void*>(eglGetProcAddress(pName)); }

}  // namespace shader_check
