// Compiling one source set in the helper's context, as the plugin would in
// the host's: every shader in order, stopping at the first that fails, one
// link, and one frame drawn, since a driver such as llvmpipe generates the
// program's machine code only for its first draw, and a shader can break
// that step as much as the compiler.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shader_check/GLCalls.h"
#include "shader_check/Protocol.h"

namespace shader_check {

struct ShaderText {
    GLenum type = 0;
    std::string text;
};

// A framebuffer of one pixel to draw into (a surfaceless context has none)
// and an input texture of one texel on unit 0, made once.
bool makeDrawTarget(const GLCalls& pGl);

// Takes pShaders as far as pStage: compiles each in order; at kLink and
// kDraw links the program; at kDraw draws one quad with it as the plugin's
// frame does. pStepDone hears of each step as it ends, passed or not, and
// may stop the set by answering false; a failed step is the last. The
// objects made are deleted after the last step was told.
void compileSourceSet(const GLCalls& pGl, const std::vector<ShaderText>& pShaders, Stage pStage,
                      const std::function<bool(bool pPassed)>& pStepDone);

}  // namespace shader_check
