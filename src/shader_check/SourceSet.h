// Compiling one source set in the helper's context, as the plugin would in
// the host's: every shader in order, stopping at the first that fails, one
// link, and one frame drawn, since a driver such as llvmpipe generates the
// program's machine code only for its first draw, and a shader can break
// that step as much as the compiler.
#pragma once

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

// True when every shader compiled and, at kLink and kDraw, the program
// linked; at kDraw the program then draws one quad as the plugin's frame
// does. All objects made are deleted again.
bool compileSourceSet(const GLCalls& pGl, const std::vector<ShaderText>& pShaders, Stage pStage);

}  // namespace shader_check
