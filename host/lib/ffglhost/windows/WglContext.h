// An OpenGL compatibility context through WGL, the kind Windows hosts
// create. WGL needs a window's device context, so the context has a small
// window of its own that is never shown; drawing goes to the host's
// framebuffer object.
#pragma once

#include "ffglhost/GLContext.h"

namespace ffglhost {

class WglContext : public GLContext {
public:
    // Creates the context and makes it current; throws HostError (Context).
    WglContext();
    ~WglContext() override;

    void makeCurrent() override;
    void releaseCurrent() override;
    bool isCurrent() const override;
    ContextKind kind() const override { return ContextKind::Wgl; }

private:
    void destroy();

    // HWND, HDC and HGLRC, kept out of this header so that including it
    // does not pull in <windows.h>.
    void* mWindow = nullptr;
    void* mDevice = nullptr;
    void* mContext = nullptr;
};

}  // namespace ffglhost
