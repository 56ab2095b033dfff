// The host's own frame without a plugin: the input texture drawn on a quad
// that covers the viewport through a trivial pass-through program, with the
// same calls a shader plugin makes. It is the yardstick the benchmark holds
// the plugin's frames against. Needs the context current throughout.
#pragma once

#include <span>

#include "ffgl/FreeFrame.h"
#include "ffglhost/GLContext.h"
#include "ffglhost/InputTexture.h"

namespace ffglhost {

// A float uniform of the program and the value it gets before the draw.
struct UniformValue {
    GLint mLocation;
    float mValue;
};

// The frame a shader plugin draws, done directly: pTexture on unit 0, pProgram
// in use with pUniforms set, one quad over the viewport whose texture
// coordinates cover just the image (pPrimitive GL_TRIANGLE_FAN for a program
// with a geometry shader). Leaves unit 0 active with no texture bound and no
// program in use.
void drawTexturedQuad(const GLFunctions& pGl, GLuint pProgram, const ffgl::TextureStruct& pTexture,
                      GLenum pPrimitive = GL_QUADS, std::span<const UniformValue> pUniforms = {});

class PassThroughDraw {
public:
    // Compiles and links the program; throws HostError (HostGL) with the log.
    explicit PassThroughDraw(GLContext& pContext);
    ~PassThroughDraw();

    PassThroughDraw(const PassThroughDraw&) = delete;
    PassThroughDraw& operator=(const PassThroughDraw&) = delete;

    // Draws into whatever framebuffer and viewport are set, then restores
    // unit 0 with no texture and no program.
    void draw(const InputTexture& pInput);

private:
    const GLFunctions& mGl;
    GLuint mProgram = 0;
};

}  // namespace ffglhost
