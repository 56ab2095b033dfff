// Compiling one source set in the helper's context, as the plugin would in
// the host's: every shader in order, stopping at the first that fails, one
// link, and one frame drawn, since a driver such as llvmpipe generates the
// program's machine code only for its first draw, and a shader can break
// that step as much as the compiler.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "GLCalls.h"
#include "shader_check/Protocol.h"

namespace shader_check {

struct ShaderText {
    GLenum mType = 0;
    std::string mText;
};

// A framebuffer of one pixel to draw into (a surfaceless context has none)
// and an input texture of one texel on unit 0, made once.
bool makeDrawTarget(const GLCalls& pGl);

// Programs linked for a build (kLink) and not drawn with yet: the plugin
// asks for the same set's draw (kDraw) at the instance's first frame, which
// then draws with the program the build's check linked, as the host does
// with its own, instead of compiling and linking the set a second time.
// The last few sets are kept, the oldest let go first.
class LinkedSets {
public:
    explicit LinkedSets(const GLCalls& pGl) : mGl(pGl) {}
    ~LinkedSets();
    LinkedSets(const LinkedSets&) = delete;
    LinkedSets& operator=(const LinkedSets&) = delete;

    // The program kept for exactly pShaders (their types and texts), taken
    // out of the kept ones; 0 when none is.
    GLuint take(const std::vector<ShaderText>& pShaders);
    void keep(std::vector<ShaderText> pShaders, GLuint pProgram);

private:
    struct Linked {
        std::vector<ShaderText> mShaders;
        GLuint mProgram;
    };
    static constexpr std::size_t kKept = 8;
    static constexpr std::size_t kKeptBytes = 16u << 20;  // of text, all kept sets together

    void dropOldest();

    const GLCalls& mGl;
    std::vector<Linked> mLinked;  // oldest first
    std::size_t mBytes = 0;
};

// Takes pShaders as far as pStage: compiles each in order; at kLink and
// kDraw links the program; at kDraw draws one quad with it as the plugin's
// frame does. pStepDone hears of each step as it ends, passed or not, and
// may stop the set by answering false; a failed step is the last. A set
// linked at kLink goes to pLinked. A kDraw given pLinkedBefore, the program
// taken out of pLinked for the same set, draws with it (its compile and link
// steps answered as passed at once); every other object made is deleted
// after the last step was told.
void compileSourceSet(const GLCalls& pGl, std::vector<ShaderText>& pShaders, Stage pStage, GLuint pLinkedBefore,
                      LinkedSets& pLinked, const std::function<bool(bool pPassed)>& pStepDone);

}  // namespace shader_check
