/*
 * Carries the part of context creation shared by the platform classes: finishCreation reads
 * strings and entry points from whichever context is current, so a derived constructor calls it
 * only after making its own current.
 */
#include "ffglhost/GLContext.h"


namespace ffglhost {
namespace {

std::string glString(GLenum pName)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(pName));
    // glGetString answers null on failure, from which no std::string may be built.
    return text ? text : "?";
}

}  // namespace

GLContext::~GLContext() = default;

void GLContext::finishCreation(ProcAddressLoader pLoader)
{
    mLoader = pLoader;
    mFunctions = loadGLFunctions(pLoader);
    mDescription = glString(GL_RENDERER) + ", OpenGL " + glString(GL_VERSION) + " (" + glString(GL_VENDOR) + ")";
}

const char* contextKindName(ContextKind pKind)
{
    switch (pKind) {
    case ContextKind::Glx: return "GLX";
    case ContextKind::Wgl: return "WGL";
    case ContextKind::Egl: break;
    }
    return "EGL (surfaceless)";
}

}  // namespace ffglhost
