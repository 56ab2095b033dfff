/*
 * Steers a GL display towards compatibility contexts, explains in words why a given context will
 * not do, and turns a framebuffer's rows over where the driver can. The request has to reach the
 * display before a context is made on it, since it does not alter an existing one;
 * compatibilityRefusal is the check for those. canFlipFramebuffers must have said yes for a
 * context before flipFramebufferRows is used in it.
 */
#include "ContextProfile.h"

#include <gst/gl/gstglfuncs.h>

#include <memory>

namespace ffgl_gst {
namespace {

constexpr GLenum kFramebufferFlipY = 0x8BBB;  // GL_FRAMEBUFFER_FLIP_Y_MESA
constexpr const char* kApiVariable = "GST_GL_API";
constexpr const char* kCompatibilityApi = "opengl";  // desktop OpenGL, no core profile
using FramebufferParameteri = void (*)(GLenum, GLenum, GLint);

}  // namespace

void askForCompatibilityProfile(GstGLDisplay* pDisplay)
{
    const gchar* api = g_getenv(kApiVariable);
    // Only an unset variable or exactly "opengl" leads to the filter; "opengl3", or a list such as
    // "opengl,gles2", leaves the display as it is.
    if (pDisplay != nullptr && (api == nullptr || g_strcmp0(api, kCompatibilityApi) == 0))
        gst_gl_display_filter_gl_api(pDisplay, GST_GL_API_OPENGL);
}

void findDisplayAndAskForCompatibilityProfile(GstElement* pElement, GstGLDisplay** pDisplay)
{
    if (*pDisplay == nullptr) {
        // The application's context to share, if it offers one, reaches the
        // base class through set_context all the same; this copy is not needed.
        GstGLContext* shared = nullptr;
        gst_gl_ensure_element_data(pElement, pDisplay, &shared);
        if (shared != nullptr) gst_object_unref(shared);
    }
    askForCompatibilityProfile(*pDisplay);
}

std::string compatibilityRefusal(GstGLContext* pContext)
{
    const GstGLAPI api = gst_gl_context_get_gl_api(pContext);
    // The API is a set of bits, and the compatibility bit alone decides. A core context reports
    // GST_GL_API_OPENGL3 instead and goes on to the message, as for example "opengl3 4.6".
    if ((api & GST_GL_API_OPENGL) != 0) return {};
    gint major = 0, minor = 0;
    gst_gl_context_get_gl_version(pContext, &major, &minor);
    const std::unique_ptr<gchar, decltype(&g_free)> name(gst_gl_api_to_string(api), g_free);
    return "FreeFrame GL plugins draw in immediate mode, which only an OpenGL compatibility-profile context has, "
           "and the pipeline's GL context is " + std::string(name.get()) + " " + std::to_string(major) + "." +
           std::to_string(minor) +
           ": set GST_GL_API=opengl in the environment (on Mesa that gives a compatibility context), or give the "
           "pipeline a compatibility-profile context (desktop OpenGL without a core profile).";
}

bool canFlipFramebuffers(GstGLContext* pContext)
{
    // Drivers without the extension (most but Mesa's) take the other way,
    // which this switch lets a Mesa machine try too.
    if (g_strcmp0(g_getenv("SHADEWEAVERGL_GST_FLIP_FRAMEBUFFERS"), "no") == 0) return false;
    // Both are needed: the extension gives the parameter its meaning, and flipFramebufferRows
    // calls the function's address without testing it again.
    return gst_gl_context_check_feature(pContext, "GL_MESA_framebuffer_flip_y") &&
           gst_gl_context_get_proc_address(pContext, "glFramebufferParameteri") != nullptr;
}

void flipFramebufferRows(GstGLContext* pContext, guint pFramebuffer)
{
    const GstGLFuncs* gl = pContext->gl_vtable;
    const auto parameteri =
        reinterpret_cast<FramebufferParameteri>(gst_gl_context_get_proc_address(pContext, "glFramebufferParameteri"));
    // The caller's binding is put back at the end, since the parameter can be set only on a bound
    // framebuffer.
    GLint bound = 0;
    gl->GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    gl->BindFramebuffer(GL_FRAMEBUFFER, pFramebuffer);
    // This is state of the framebuffer object, not of the context, so once per object is enough,
    // and a new object needs it again.
    parameteri(GL_FRAMEBUFFER, kFramebufferFlipY, GL_TRUE);
    gl->BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

}  // namespace ffgl_gst
