// The context a Windows host makes: WGL. EGL and GLX are Linux's.
#include "ffglhost/GLContext.h"
#include "ffglhost/HostError.h"
#include "ffglhost/windows/WglContext.h"

namespace ffglhost {

std::unique_ptr<GLContext> createContext(ContextKind pKind, const std::string&)
{
    if (pKind != ContextKind::Wgl)
        throw HostError(ErrorKind::Context, std::string("cannot create a ") + contextKindName(pKind) +
                                                " context on Windows: use WGL, its own");
    return std::make_unique<WglContext>();
}

ContextKind defaultContextKind() { return ContextKind::Wgl; }

}  // namespace ffglhost
