#include "shader_check/SourceSet.h"
#include "ffgl/FrameQuad.h"

namespace shader_check {
namespace {

// The plugin's frame: the input on unit 0, one quad over the viewport (a
// fan while a geometry shader takes triangles).
void drawOnce(const GLCalls& pGl, GLuint pProgram, bool pGeometry)
{
    pGl.useProgram(pProgram);
    ffgl::drawFrameQuad(pGeometry ? GL_TRIANGLE_FAN : GL_QUADS, 1.0, 1.0);
    glFinish();
    pGl.useProgram(0);
}

}  // namespace

bool makeDrawTarget(const GLCalls& pGl)
{
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    const unsigned char texel[4] = {128, 128, 128, 255};
    for (GLuint texture : textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    }
    GLuint framebuffer = 0;
    pGl.genFramebuffers(1, &framebuffer);
    pGl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    pGl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[0], 0);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glEnable(GL_TEXTURE_2D);
    glViewport(0, 0, 1, 1);
    return glGetError() == GL_NO_ERROR;
}

void compileSourceSet(const GLCalls& pGl, const std::vector<ShaderText>& pShaders, Stage pStage,
                      const std::function<bool(bool pPassed)>& pStepDone)
{
    std::vector<GLuint> compiled;
    GLuint program = 0;
    auto steps = [&] {
        for (const ShaderText& shader : pShaders) {
            const GLuint name = pGl.createShader(shader.type);
            if (name == 0) return pStepDone(false);
            // The text up to its first NUL, as the plugin passes it.
            const GLchar* text = shader.text.c_str();
            pGl.shaderSource(name, 1, &text, nullptr);
            pGl.compileShader(name);
            GLint status = GL_FALSE;
            pGl.getShaderiv(name, GL_COMPILE_STATUS, &status);
            compiled.push_back(name);
            if (!pStepDone(status == GL_TRUE) || status != GL_TRUE) return false;
        }
        if (pStage == kCompile || compiled.empty()) return true;
        program = pGl.createProgram();
        for (GLuint name : compiled) pGl.attachShader(program, name);
        pGl.linkProgram(program);
        GLint status = GL_FALSE;
        pGl.getProgramiv(program, GL_LINK_STATUS, &status);
        if (!pStepDone(status == GL_TRUE) || status != GL_TRUE || pStage != kDraw) return status == GL_TRUE;
        bool geometry = false;
        for (const ShaderText& shader : pShaders) geometry |= shader.type == GL_GEOMETRY_SHADER;
        drawOnce(pGl, program, geometry);
        return pStepDone(true);
    };
    steps();
    if (program != 0) pGl.deleteProgram(program);
    for (GLuint name : compiled) pGl.deleteShader(name);
}

}  // namespace shader_check
