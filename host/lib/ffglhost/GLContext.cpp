#include "ffglhost/GLContext.h"

#include "ffglhost/EglContext.h"
#include "ffglhost/GlxContext.h"

namespace ffglhost {
namespace {

std::string glString(GLenum pName)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(pName));
    return text ? text : "?";
}

}  // namespace

GLContext::~GLContext() = default;

void GLContext::finishCreation(ProcAddressLoader pLoader)
{
    mFunctions = loadGLFunctions(pLoader);
    mDescription = glString(GL_RENDERER) + ", OpenGL " + glString(GL_VERSION) + " (" + glString(GL_VENDOR) + ")";
}

std::unique_ptr<GLContext> createContext(ContextKind pKind, const std::string& pDisplay)
{
    switch (pKind) {
    case ContextKind::Glx: return std::make_unique<GlxContext>(pDisplay);
    case ContextKind::Egl: break;
    }
    return std::make_unique<EglContext>();
}

const char* contextKindName(ContextKind pKind)
{
    return pKind == ContextKind::Glx ? "GLX" : "EGL (surfaceless)";
}

}  // namespace ffglhost
