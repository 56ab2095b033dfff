/*
 * Creates an OpenGL context through EGL without a window or surface. The constructor goes step by
 * step from display to API, context and making it current, then gives finishCreation a function
 * loader; a step that fails throws HostError with advice on what to install. The display is shared
 * by the contexts of the process, so cleanup destroys the context but leaves the display
 * initialised.
 */
#include "ffglhost/linux/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <string>

#include "ffglhost/HostError.h"

namespace ffglhost {
namespace {

constexpr const char* kAdvice =
    ": install Mesa's EGL and drivers (libegl-mesa0, libgl1-mesa-dri; scripts/setup.sh does), "
    "or use a GLX context on an X display (--glx)";

// Reading the error also resets it, so this must be called once, straight after the call that
// failed. A bad match, for instance, reads "EGL error 0x3009".
std::string eglErrorText()
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", eglGetError());
    return std::string("EGL error ") + code;
}

[[noreturn]] void fail(const std::string& pWhat, const std::string& pDetail)
{
    throw HostError(ErrorKind::Context,
                    "cannot create an OpenGL context on EGL's surfaceless platform: " + pWhat + " (" + pDetail + ")" +
                        kAdvice);
}

void (*loadEglProc(const char* pName))() { return eglGetProcAddress(pName); }

}  // namespace

EglContext::EglContext(GLProfile pProfile) : mProfile(pProfile)
{
    // An extension function need not be exported by the EGL library, so it is looked up at run
    // time.
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) fail("eglGetPlatformDisplayEXT is missing", "no EGL implementation found");

    mDisplay = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (mDisplay == EGL_NO_DISPLAY) fail("no surfaceless display", eglErrorText());
    EGLint major = 0, minor = 0;
    if (!eglInitialize(mDisplay, &major, &minor)) {
        mDisplay = EGL_NO_DISPLAY;
        fail("eglInitialize failed", eglErrorText());
    }

    try {
        // eglCreateContext makes a context for the API bound on this thread, and EGL starts with
        // OpenGL ES, so this has to come first.
        if (!eglBindAPI(EGL_OPENGL_API)) fail("desktop OpenGL is not offered", eglErrorText());
        // Without a surface there is no need for a config (EGL_KHR_no_config_context).
        const EGLint compatibility[] = {
            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
            EGL_NONE,
        };
        // A core profile exists from OpenGL 3.2 on; EGL's default version is 1.0.
        const EGLint core[] = {
            EGL_CONTEXT_MAJOR_VERSION, 3,
            EGL_CONTEXT_MINOR_VERSION, 3,
            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
            EGL_NONE,
        };
        const bool isCore = pProfile == GLProfile::Core;
        mContext = eglCreateContext(mDisplay, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, isCore ? core : compatibility);
        if (mContext == EGL_NO_CONTEXT)
            fail(isCore ? "no OpenGL 3.3 core-profile context" : "no compatibility-profile context", eglErrorText());
        makeCurrent();
        finishCreation(loadEglProc);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the context is undone here.
        // It is released first because EGL puts off destroying a context that is still current.
        if (mContext != EGL_NO_CONTEXT) {
            eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(mDisplay, mContext);
        }
        throw;  // the display stays initialised: other contexts may share it
    }
}

EglContext::~EglContext()
{
    // A context that is still current would just be marked for destruction. When another context
    // is current, it is left alone.
    if (isCurrent()) releaseCurrent();
    eglDestroyContext(mDisplay, mContext);
    // Not eglTerminate: the display is shared by every EglContext in the
    // process, and terminating it would pull the others' displays away.
}

void EglContext::makeCurrent()
{
    // With no surface there is no default framebuffer to draw into, so users of this context must
    // bind a framebuffer object.
    if (!eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mContext))
        throw HostError(ErrorKind::Context, "cannot make the EGL context current without a surface (" +
                                                eglErrorText() + "): Mesa's EGL must offer "
                                                "EGL_KHR_surfaceless_context; use a newer Mesa or --glx");
}

void EglContext::releaseCurrent()
{
    eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool EglContext::isCurrent() const
{
    // EGL answers for the calling thread, so this is false when the context is current on another
    // thread.
    return eglGetCurrentContext() == mContext;
}

}  // namespace ffglhost
