// An OpenGL compatibility context through GLX on an X display, the kind of
// context desktop hosts create. Drawing goes to the host's framebuffer
// object; the small unmapped window exists only to make the context current.
#pragma once

#include <string>

#include "ffglhost/GLContext.h"

typedef struct _XDisplay Display;
typedef struct __GLXcontextRec* GLXContext;

namespace ffglhost {

class GlxContext : public GLContext {
public:
    // pDisplay names the X display; empty means $DISPLAY. Creates the context
    // and makes it current; throws HostError (Context).
    explicit GlxContext(const std::string& pDisplay = {});
    ~GlxContext() override;

    void makeCurrent() override;
    void releaseCurrent() override;
    bool isCurrent() const override;
    ContextKind kind() const override { return ContextKind::Glx; }

private:
    void destroy();

    std::string mDisplayName;
    Display* mDisplay = nullptr;
    unsigned long mColormap = 0;
    unsigned long mWindow = 0;
    GLXContext mContext = nullptr;
};

}  // namespace ffglhost
