// The host's own frame without a plugin: the input texture drawn on a quad
// that covers the viewport through a trivial pass-through program, with the
// same calls a shader plugin makes. It is the yardstick the benchmark holds
// the plugin's frames against. Needs the context current throughout.
#pragma once

#include "ffglhost/GLContext.h"
#include "ffglhost/InputTexture.h"

namespace ffglhost {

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
