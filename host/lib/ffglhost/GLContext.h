// An offscreen OpenGL context owned by the host: a compatibility profile,
// since plugins draw in immediate mode, except for the EGL core-profile
// context that tests make to see a plugin refuse one. There is no default
// framebuffer to speak of: FrameRenderer draws into a framebuffer object of
// its own.
#pragma once

#include <memory>
#include <string>

#include "ffglhost/GLFunctions.h"

namespace ffglhost {

enum class GLProfile {
    Compatibility,  // the newest OpenGL with everything deprecated still in it
    Core,           // OpenGL 3.3 core: no immediate mode (EglContext only)
};

// Which kinds a build offers is the platform's: Egl and Glx on Linux
// (linux/), Wgl on Windows (windows/).
enum class ContextKind {
    Egl,  // EGL on Mesa's surfaceless platform: no display or X server needed
    Glx,  // GLX on an X display, as desktop hosts create (Xvfb in tests)
    Wgl,  // WGL on a window that is never shown, as Windows hosts create
};

class GLContext {
public:
    virtual ~GLContext();

    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes this context current on the calling thread; throws HostError
    // (Context) when the platform refuses.
    virtual void makeCurrent() = 0;
    // Leaves the calling thread with no context current at all.
    virtual void releaseCurrent() = 0;
    virtual bool isCurrent() const = 0;

    virtual ContextKind kind() const = 0;

    // The host's own entry points beyond OpenGL 1.1, loaded when the
    // context was first made current. Plugins load their own: the host
    // deliberately shares no loader state (such as GLEW's) with them.
    const GLFunctions& gl() const { return mFunctions; }

    // GL_VENDOR, GL_RENDERER and GL_VERSION, read at creation.
    const std::string& description() const { return mDescription; }

    // The platform's lookup of entry points by name, for callers that need
    // more than gl() holds; it needs this context current on WGL.
    ProcAddressLoader procAddressLoader() const { return mLoader; }

protected:
    GLContext() = default;

    // For derived constructors, once the context is current: loads gl() and
    // reads description().
    void finishCreation(ProcAddressLoader pLoader);

private:
    GLFunctions mFunctions{};
    std::string mDescription;
    ProcAddressLoader mLoader = nullptr;
};

// Creates a context and makes it current. For Glx, pDisplay names the X
// display; empty means $DISPLAY. Throws HostError (Context) with what failed
// and what to do, also for a kind that this platform does not offer.
std::unique_ptr<GLContext> createContext(ContextKind pKind, const std::string& pDisplay = {});

// The kind a headless host of this platform makes when nothing is asked
// for: Egl on Linux, Wgl on Windows.
ContextKind defaultContextKind();

const char* contextKindName(ContextKind pKind);

}  // namespace ffglhost
