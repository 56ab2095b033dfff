// The contexts a Linux host makes: EGL's surfaceless one by default, GLX on
// an X display when asked for.
#include "ffglhost/GLContext.h"
#include "ffglhost/HostError.h"
#include "ffglhost/linux/EglContext.h"
#include "ffglhost/linux/GlxContext.h"

namespace ffglhost {

std::unique_ptr<GLContext> createContext(ContextKind pKind, const std::string& pDisplay)
{
    switch (pKind) {
    case ContextKind::Glx: return std::make_unique<GlxContext>(pDisplay);
    case ContextKind::Wgl:
        throw HostError(ErrorKind::Context, "cannot create a WGL context: WGL is Windows' own; on Linux use the "
                                            "surfaceless EGL context or GLX (--glx)");
    case ContextKind::Egl: break;
    }
    return std::make_unique<EglContext>();
}

ContextKind defaultContextKind() { return ContextKind::Egl; }

}  // namespace ffglhost
