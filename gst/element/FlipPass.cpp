/*
 * Turns a texture upside down by drawing one quad whose fragment shader reads the mirrored row.
 * draw() builds the shader on first use; ownTexture() and bindTarget() do without it and may come
 * earlier. draw() and bindTarget() share one framebuffer, so drawing through bindTarget() must be
 * finished before draw() attaches its own target. The objects are kept from frame to frame until
 * release().
 */
#include "FlipPass.h"

#include <gst/gl/gstglfuncs.h>

namespace ffgl_gst {
namespace {

// GLSL 1.30, for texelFetch: each pixel copies the texel of its column in
// the mirrored row, with no filtering to blur it.
constexpr const char* kVertexShader =
    "#version 130\n"
    "in vec2 a_position;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = vec4(a_position, 0.0, 1.0);\n"
    "}\n";
// Pixel centres lie at halves, and int() cuts them to whole rows. With a height of 4, lastRow is
// 3: output row 0 (y 0.5) reads row 3, and output row 3 (y 3.5) reads row 0.
constexpr const char* kFragmentShader =
    "#version 130\n"
    "uniform sampler2D tex;\n"
    "uniform int lastRow;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texelFetch(tex, ivec2(int(gl_FragCoord.x), lastRow - int(gl_FragCoord.y)), 0);\n"
    "}\n";

// A strip over the whole viewport.
const GLfloat kQuad[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

// Deletes no GL objects, having no context to do it in.
FlipPass::~FlipPass() = default;

bool FlipPass::build(GstGLContext* pContext, GError** pError)
{
    // The shader alone marks the pass as built. After a failed link it is still null, so the next
    // draw() tries again.
    if (mShader != nullptr) return true;
    mShader = gst_gl_shader_new_link_with_stages(
        pContext, pError,
        gst_glsl_stage_new_with_string(pContext, GL_VERTEX_SHADER, GST_GLSL_VERSION_NONE, GST_GLSL_PROFILE_NONE,
                                       kVertexShader),
        gst_glsl_stage_new_with_string(pContext, GL_FRAGMENT_SHADER, GST_GLSL_VERSION_NONE, GST_GLSL_PROFILE_NONE,
                                       kFragmentShader),
        nullptr);
    if (mShader == nullptr) return false;
    // bindTarget() may have made the framebuffer already, as it does when a plugin's output is
    // drawn before the first flip.
    if (mFramebuffer == 0) pContext->gl_vtable->GenFramebuffers(1, &mFramebuffer);
    return true;
}

guint FlipPass::ownTexture(GstGLContext* pContext, gint pWidth, gint pHeight)
{
    const GstGLFuncs* gl = pContext->gl_vtable;
    // Frames of an unchanged size reuse the texture; only a new width or height costs a new
    // allocation.
    if (mTexture != 0 && mTextureWidth == pWidth && mTextureHeight == pHeight) return mTexture;
    if (mTexture != 0) gl->DeleteTextures(1, &mTexture);
    gl->GenTextures(1, &mTexture);
    gl->BindTexture(GL_TEXTURE_2D, mTexture);
    // The null pointer reserves storage without filling it, so the contents are undefined until
    // something is drawn or copied in.
    gl->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pWidth, pHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Needed as well as wanted: GL's default minifying filter expects mipmaps, and a texture with
    // level 0 only would count as incomplete when sampled.
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->BindTexture(GL_TEXTURE_2D, 0);
    mTextureWidth = pWidth;
    mTextureHeight = pHeight;
    return mTexture;
}

bool FlipPass::draw(GstGLContext* pContext, guint pSource, guint pTarget, gint pWidth, gint pHeight, GError** pError)
{
    // Comes before any state is touched, so a failed build leaves the caller's framebuffer and
    // viewport as they were.
    if (!build(pContext, pError)) return false;
    const GstGLFuncs* gl = pContext->gl_vtable;
    GLint framebuffer = 0;
    gl->GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    GLint viewport[4] = {};
    gl->GetIntegerv(GL_VIEWPORT, viewport);

    gl->BindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    gl->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pTarget, 0);
    gl->Viewport(0, 0, pWidth, pHeight);
    gst_gl_shader_use(mShader);
    gst_gl_shader_set_uniform_1i(mShader, "tex", 0);
    gst_gl_shader_set_uniform_1i(mShader, "lastRow", pHeight - 1);
    gl->ActiveTexture(GL_TEXTURE0);
    gl->BindTexture(GL_TEXTURE_2D, pSource);
    // The quad comes from client memory, which needs no buffer or array
    // object bound; GStreamer's own draws bind theirs each time.
    if (gl->BindVertexArray != nullptr) gl->BindVertexArray(0);
    // With a buffer bound, the last argument of VertexAttribPointer would be read as an offset
    // into it and not as the address of kQuad.
    gl->BindBuffer(GL_ARRAY_BUFFER, 0);
    const auto position = static_cast<GLuint>(gst_gl_shader_get_attribute_location(mShader, "a_position"));
    gl->VertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    gl->EnableVertexAttribArray(position);
    gl->DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl->DisableVertexAttribArray(position);

    gl->BindTexture(GL_TEXTURE_2D, 0);
    gst_gl_context_clear_shader(pContext);
    // Detached so that the framebuffer keeps no hold on pTarget, which belongs to the caller.
    gl->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl->BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    gl->Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return true;
}

guint FlipPass::bindTarget(GstGLContext* pContext, guint pTexture, gint pWidth, gint pHeight)
{
    const GstGLFuncs* gl = pContext->gl_vtable;
    if (mFramebuffer == 0) gl->GenFramebuffers(1, &mFramebuffer);
    gl->BindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    gl->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pTexture, 0);
    gl->Viewport(0, 0, pWidth, pHeight);
    return mFramebuffer;
}

void FlipPass::release(GstGLContext* pContext)
{
    const GstGLFuncs* gl = pContext->gl_vtable;
    if (mTexture != 0) gl->DeleteTextures(1, &mTexture);
    if (mFramebuffer != 0) gl->DeleteFramebuffers(1, &mFramebuffer);
    if (mShader != nullptr) gst_object_unref(mShader);
    // Back to the starting state: a second release() finds nothing to delete, and a later use
    // makes everything afresh.
    mTexture = mFramebuffer = 0;
    mTextureWidth = mTextureHeight = 0;
    mShader = nullptr;
}

}  // namespace ffgl_gst
