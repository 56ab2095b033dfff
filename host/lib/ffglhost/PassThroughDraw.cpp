/*
 * Draws a texture over the viewport with a small GLSL 1.20 program, or with a program the caller
 * supplies. PassThroughDraw builds and owns the small program, and its draw() hands that to
 * drawTexturedQuad, which does the binding, the uniforms and the quad. The sampler is tied to
 * texture unit 0 once, at construction, and drawTexturedQuad relies on this by binding the input
 * there.
 */
#include "ffglhost/PassThroughDraw.h"

#include <string>

#include "ffglhost/HostError.h"
#include "ffglhost/ShaderBuild.h"
#include "ffgl/FrameQuad.h"

namespace ffglhost {
namespace {

// No matrix is applied, so the quad's corners must arrive as clip coordinates.
constexpr const char* kVertexSource = R"(#version 120
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = gl_Vertex;
}
)";

constexpr const char* kFragmentSource = R"(#version 120
uniform sampler2D uInput;
void main()
{
    gl_FragColor = texture2D(uInput, gl_TexCoord[0].st);
}
)";

}  // namespace

PassThroughDraw::PassThroughDraw(GLContext& pContext) : mGl(pContext.gl())
{
    const char* const what = "the host's pass-through shader (GLSL 1.20, which the context must offer)";
    const GLuint shaders[] = {compileShader(mGl, GL_VERTEX_SHADER, kVertexSource, what),
                              compileShader(mGl, GL_FRAGMENT_SHADER, kFragmentSource, what)};
    try {
        mProgram = linkProgram(mGl, shaders, "the host's pass-through program");
    } catch (...) {
        // The destructor will not run after a throw here, so the shaders are released by hand.
        for (GLuint shader : shaders) mGl.DeleteShader(shader);
        throw;
    }
    for (GLuint shader : shaders) mGl.DeleteShader(shader);  // flagged; freed with the program
    mGl.UseProgram(mProgram);
    // Uniform1i acts on the program in use, hence the UseProgram before it. The value stays with
    // the program, so draw() need not set it again.
    mGl.Uniform1i(mGl.GetUniformLocation(mProgram, "uInput"), 0);
    mGl.UseProgram(0);
    throwOnHostGLError("building the pass-through program");
}

PassThroughDraw::~PassThroughDraw()
{
    mGl.DeleteProgram(mProgram);
}

void PassThroughDraw::draw(const InputTexture& pInput)
{
    drawTexturedQuad(mGl, mProgram, pInput.record());
}

void drawTexturedQuad(const GLFunctions& pGl, GLuint pProgram, const ffgl::TextureStruct& pTexture, GLenum pPrimitive,
                      std::span<const UniformValue> pUniforms)
{
    // The cast avoids an integer division, which would give 0 for a padded texture. An image of
    // 640x480 in 1024x512 gives s = 0.625 and t = 0.9375, which leaves the padding out.
    const double s = static_cast<double>(pTexture.Width) / pTexture.HardwareWidth;
    const double t = static_cast<double>(pTexture.Height) / pTexture.HardwareHeight;

    pGl.ActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pTexture.Handle);
    pGl.UseProgram(pProgram);
    // Set after UseProgram, since Uniform1f too writes to the program in use.
    for (const UniformValue& uniform : pUniforms) pGl.Uniform1f(uniform.mLocation, uniform.mValue);
    ffgl::drawFrameQuad(pPrimitive, s, t);
    pGl.UseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace ffglhost
