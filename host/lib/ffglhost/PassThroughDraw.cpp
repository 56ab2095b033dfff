#include "ffglhost/PassThroughDraw.h"

#include <string>

#include "ffglhost/HostError.h"

namespace ffglhost {
namespace {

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

GLuint compileShader(const GLFunctions& pGl, GLenum pType, const char* pSource)
{
    const GLuint shader = pGl.CreateShader(pType);
    pGl.ShaderSource(shader, 1, &pSource, nullptr);
    pGl.CompileShader(shader);
    GLint compiled = GL_FALSE;
    pGl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        char log[1024] = {};
        pGl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        pGl.DeleteShader(shader);
        throw HostError(ErrorKind::HostGL, std::string("the host's pass-through shader (GLSL 1.20) does not compile: ") +
                                               log + ": the context must offer GLSL 1.20");
    }
    return shader;
}

}  // namespace

PassThroughDraw::PassThroughDraw(GLContext& pContext) : mGl(pContext.gl())
{
    const GLuint vertex = compileShader(mGl, GL_VERTEX_SHADER, kVertexSource);
    const GLuint fragment = compileShader(mGl, GL_FRAGMENT_SHADER, kFragmentSource);
    mProgram = mGl.CreateProgram();
    mGl.AttachShader(mProgram, vertex);
    mGl.AttachShader(mProgram, fragment);
    mGl.LinkProgram(mProgram);
    mGl.DeleteShader(vertex);  // flagged; freed with the program
    mGl.DeleteShader(fragment);
    GLint linked = GL_FALSE;
    mGl.GetProgramiv(mProgram, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[1024] = {};
        mGl.GetProgramInfoLog(mProgram, sizeof log, nullptr, log);
        mGl.DeleteProgram(mProgram);
        throw HostError(ErrorKind::HostGL, std::string("the host's pass-through program does not link: ") + log);
    }
    mGl.UseProgram(mProgram);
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

void drawTexturedQuad(const GLFunctions& pGl, GLuint pProgram, const ffgl::TextureStruct& pTexture, GLenum pPrimitive)
{
    const double s = static_cast<double>(pTexture.Width) / pTexture.HardwareWidth;
    const double t = static_cast<double>(pTexture.Height) / pTexture.HardwareHeight;

    pGl.ActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pTexture.Handle);
    pGl.UseProgram(pProgram);
    glBegin(pPrimitive);
    glTexCoord2d(0, 0);
    glVertex2d(-1, -1);
    glTexCoord2d(s, 0);
    glVertex2d(1, -1);
    glTexCoord2d(s, t);
    glVertex2d(1, 1);
    glTexCoord2d(0, t);
    glVertex2d(-1, 1);
    glEnd();
    pGl.UseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace ffglhost
