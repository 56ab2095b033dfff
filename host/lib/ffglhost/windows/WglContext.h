// An OpenGL compatibility context through WGL, the kind Windows hosts
// create. WGL needs a window's device context, so the context has a small
// window of its own that is never shown; drawing goes to the host's
// framebuffer object.
#pragma once

#include <memory>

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
    // The window, its device context and the OpenGL context, released in
    // that order's reverse when this goes, also when the constructor throws;
    // defined with <windows.h> in the source file.
    struct Handles;
    std::unique_ptr<Handles> mHandles;
};

}  // namespace ffglhost
