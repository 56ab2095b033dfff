/*
 * Builds a GLX context in steps, from display through visual, colormap and window to the context
 * itself, then makes it current and hands loadGlxProc to finishCreation. Handles that outlive the
 * constructor go into members as soon as they exist, so destroy() can undo a half-built object as
 * well as a complete one.
 */
#include "ffglhost/linux/GlxContext.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>

#include "ffglhost/HostError.h"

namespace ffglhost {
namespace {

void (*loadGlxProc(const char* pName))()
{
    return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(pName));
}

// Xlib's default error handler ends the process; context creation errors
// are answered with a null context instead.
bool gXErrorSeen = false;
// Xlib passes no user pointer here and ignores the return value, so the error is reported through
// the global flag.
int recordXError(Display*, XErrorEvent*)
{
    gXErrorSeen = true;
    return 0;
}

}  // namespace

GlxContext::GlxContext(const std::string& pDisplay)
{
    const char* fromEnvironment = std::getenv("DISPLAY");
    // An argument of :99 wins over a DISPLAY of :0; with neither, the name stays empty and the
    // constructor fails below.
    mDisplayName = !pDisplay.empty() ? pDisplay : (fromEnvironment ? fromEnvironment : "");
    const std::string shown = mDisplayName.empty() ? "(none: DISPLAY is not set)" : "'" + mDisplayName + "'";
    auto fail = [&](const std::string& pWhat) {
        // The destructor does not run when the constructor throws, so what exists so far is
        // released here.
        destroy();
        throw HostError(ErrorKind::Context, "cannot create a GLX context on X display " + shown + ": " + pWhat);
    };

    if (mDisplayName.empty())
        fail("set DISPLAY or pass --display (Xvfb provides one without a screen), "
             "or leave out --glx to use the surfaceless EGL context");
    mDisplay = XOpenDisplay(mDisplayName.c_str());
    if (mDisplay == nullptr)
        fail("the display cannot be opened; start the X server (for example Xvfb " + mDisplayName +
             ") or leave out --glx to use the surfaceless EGL context");

    int errorBase = 0, eventBase = 0;
    if (!glXQueryExtension(mDisplay, &errorBase, &eventBase))
        fail("the X server has no GLX extension; start Xvfb with +extension GLX");

    const int screen = DefaultScreen(mDisplay);
    int visualAttributes[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    XVisualInfo* visual = glXChooseVisual(mDisplay, screen, visualAttributes);
    if (visual == nullptr) fail("no 24-bit RGB visual with OpenGL support");

    const Window root = RootWindow(mDisplay, screen);
    mColormap = XCreateColormap(mDisplay, root, visual->visual, AllocNone);
    XSetWindowAttributes windowAttributes{};
    windowAttributes.colormap = mColormap;
    mWindow = XCreateWindow(mDisplay, root, 0, 0, 16, 16, 0, visual->depth, InputOutput, visual->visual,
                            CWColormap, &windowAttributes);

    // The legacy entry point gives the compatibility profile on Mesa.
    gXErrorSeen = false;
    int (*previousHandler)(Display*, XErrorEvent*) = XSetErrorHandler(recordXError);
    mContext = glXCreateContext(mDisplay, visual, nullptr, True);
    // X errors arrive asynchronously: this waits until the server has handled the requests so far,
    // so a refusal comes in while recordXError is still installed and before the flag is read.
    XSync(mDisplay, False);
    XSetErrorHandler(previousHandler);
    XFree(visual);
    if (mContext == nullptr || gXErrorSeen) fail("glXCreateContext refused (is Mesa's libGL installed?)");

    try {
        makeCurrent();
        finishCreation(loadGlxProc);
    } catch (...) {
        destroy();
        throw;
    }
}

GlxContext::~GlxContext()
{
    destroy();
}

void GlxContext::destroy()
{
    if (mDisplay == nullptr) return;
    if (mContext != nullptr) {
        // GLX puts off destroying a context that is still current, so it is unbound first.
        if (isCurrent()) glXMakeCurrent(mDisplay, None, nullptr);
        glXDestroyContext(mDisplay, mContext);
        mContext = nullptr;
    }
    // These need the open connection, so XCloseDisplay comes after them; the null display then
    // makes a second call return at once.
    if (mWindow != 0) XDestroyWindow(mDisplay, mWindow);
    if (mColormap != 0) XFreeColormap(mDisplay, mColormap);
    XCloseDisplay(mDisplay);
    mDisplay = nullptr;
    mWindow = 0;
    mColormap = 0;
}

void GlxContext::makeCurrent()
{
    if (!glXMakeCurrent(mDisplay, mWindow, mContext))
        throw HostError(ErrorKind::Context, "cannot make the GLX context current on X display '" + mDisplayName +
                                                "': check that the X server is still running");
}

void GlxContext::releaseCurrent()
{
    glXMakeCurrent(mDisplay, None, nullptr);
}

bool GlxContext::isCurrent() const
{
    // With no context current GLX returns null, which would otherwise equal a null mContext.
    return mContext != nullptr && glXGetCurrentContext() == mContext;
}

}  // namespace ffglhost
