// An OpenGL context through EGL on Mesa's surfaceless platform: it needs no
// display, no X server and no GPU (llvmpipe). A compatibility profile, or
// for tests a core profile.
#pragma once

#include "ffglhost/GLContext.h"

namespace ffglhost {

class EglContext : public GLContext {
public:
    // Creates the context and makes it current; throws HostError (Context).
    explicit EglContext(GLProfile pProfile = GLProfile::Compatibility);
    ~EglContext() override;

    void makeCurrent() override;
    void releaseCurrent() override;
    bool isCurrent() const override;
    ContextKind kind() const override { return ContextKind::Egl; }
    GLProfile profile() const { return mProfile; }

private:
    // EGLDisplay and EGLContext, kept out of this header so that including it
    // does not pull in Xlib's macros through EGL's platform header.
    void* mDisplay = nullptr;
    void* mContext = nullptr;
    GLProfile mProfile;
};

}  // namespace ffglhost
