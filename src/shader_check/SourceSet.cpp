/*
 * Runs a set of shader sources through the GL driver step by step, telling a callback as each step
 * ends, and keeps linked programs from one request to the next. The draws rely on the framebuffer,
 * viewport and input texture that makeDrawTarget leaves bound, so it has to succeed first. A
 * program linked at kLink moves into LinkedSets; the caller takes it out again for the same set's
 * kDraw and hands it back as pLinkedBefore. It thus has one owner at a time, the cache or the
 * running call, which deletes what it does not pass on.
 */
#include "SourceSet.h"

#include <utility>

#include "ffgl/FrameQuad.h"

namespace shader_check {
namespace {

// The plugin's frame: the input on unit 0, one quad over the viewport (a
// fan while a geometry shader takes triangles).
void drawOnce(const GLCalls& pGl, GLuint pProgram, bool pGeometry)
{
    pGl.UseProgram(pProgram);
    ffgl::drawFrameQuad(pGeometry ? GL_TRIANGLE_FAN : GL_QUADS, 1.0, 1.0);
    // Waits until the draw has been executed, so that the step is not told as passed while its
    // commands are still queued.
    glFinish();
    pGl.UseProgram(0);
}

}  // namespace

bool makeDrawTarget(const GLCalls& pGl)
{
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    const unsigned char texel[4] = {128, 128, 128, 255};
    for (GLuint texture : textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        // The default filter expects mipmaps; with level 0 alone the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    }
    GLuint framebuffer = 0;
    pGl.GenFramebuffers(1, &framebuffer);
    pGl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    pGl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[0], 0);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glEnable(GL_TEXTURE_2D);
    glViewport(0, 0, 1, 1);
    return glGetError() == GL_NO_ERROR;
}

namespace {

std::size_t textBytes(const std::vector<ShaderText>& pShaders)
{
    std::size_t bytes = 0;
    for (const ShaderText& shader : pShaders) bytes += shader.mText.size();
    return bytes;
}

bool sameSet(const std::vector<ShaderText>& pA, const std::vector<ShaderText>& pB)
{
    // Equal sizes make pB[i] valid below. Order counts: the same shaders listed differently are
    // another set.
    if (pA.size() != pB.size()) return false;
    for (std::size_t i = 0; i < pA.size(); ++i)
        if (pA[i].mType != pB[i].mType || pA[i].mText != pB[i].mText) return false;
    return true;
}

bool hasGeometry(const std::vector<ShaderText>& pShaders)
{
    for (const ShaderText& shader : pShaders)
        if (shader.mType == GL_GEOMETRY_SHADER) return true;
    return false;
}

}  // namespace

LinkedSets::~LinkedSets()
{
    while (!mLinked.empty()) dropOldest();
}

GLuint LinkedSets::take(const std::vector<ShaderText>& pShaders)
{
    for (auto linked = mLinked.begin(); linked != mLinked.end(); ++linked) {
        if (!sameSet(linked->mShaders, pShaders)) continue;
        const GLuint program = linked->mProgram;
        // Counted before the erase, which destroys the texts and invalidates the iterator.
        mBytes -= textBytes(linked->mShaders);
        mLinked.erase(linked);
        return program;
    }
    return 0;
}

void LinkedSets::keep(std::vector<ShaderText> pShaders, GLuint pProgram)
{
    const std::size_t bytes = textBytes(pShaders);
    // A set too large on its own would empty the cache and still not fit. With 10 MiB kept, a 7
    // MiB set makes 17, so the oldest go until at most 9 remain.
    if (bytes > kKeptBytes) {
        mGl.DeleteProgram(pProgram);
        return;
    }
    while (!mLinked.empty() && (mLinked.size() >= kKept || mBytes + bytes > kKeptBytes)) dropOldest();
    mLinked.push_back({std::move(pShaders), pProgram});
    mBytes += bytes;
}

void LinkedSets::dropOldest()
{
    // Needs a non-empty list, which both callers check.
    mGl.DeleteProgram(mLinked.front().mProgram);
    mBytes -= textBytes(mLinked.front().mShaders);
    mLinked.erase(mLinked.begin());
}

void compileSourceSet(const GLCalls& pGl, std::vector<ShaderText>& pShaders, Stage pStage, GLuint pLinkedBefore,
                      LinkedSets& pLinked, const std::function<bool(bool pPassed)>& pStepDone)
{
    if (pLinkedBefore != 0) {
        // Compiled and linked by the build's check: each of those steps
        // passed then.
        bool going = true;
        // One answer per shader and one for the link: two shaders give three, and the draw's is
        // the fourth.
        for (std::size_t step = 0; going && step <= pShaders.size(); ++step) going = pStepDone(true);
        if (going) {
            drawOnce(pGl, pLinkedBefore, hasGeometry(pShaders));
            pStepDone(true);
        }
        pGl.DeleteProgram(pLinkedBefore);
        return;
    }
    std::vector<GLuint> compiled;
    GLuint program = 0;
    bool keepProgram = false;
    auto steps = [&] {
        for (const ShaderText& shader : pShaders) {
            const GLuint name = pGl.CreateShader(shader.mType);
            if (name == 0) return pStepDone(false);
            // The text up to its first NUL, as the plugin passes it.
            const GLchar* text = shader.mText.c_str();
            pGl.ShaderSource(name, 1, &text, nullptr);
            pGl.CompileShader(name);
            GLint status = GL_FALSE;
            pGl.GetShaderiv(name, GL_COMPILE_STATUS, &status);
            // Listed before the verdict is told, so that a shader that failed is deleted too.
            compiled.push_back(name);
            if (!pStepDone(status == GL_TRUE) || status != GL_TRUE) return false;
        }
        // An empty set ends here without any step told.
        if (pStage == kCompile || compiled.empty()) return true;
        program = pGl.CreateProgram();
        for (GLuint name : compiled) pGl.AttachShader(program, name);
        pGl.LinkProgram(program);
        GLint status = GL_FALSE;
        pGl.GetProgramiv(program, GL_LINK_STATUS, &status);
        const bool going = pStepDone(status == GL_TRUE);
        // A link that passed is still not kept when the callback stops the set.
        if (status == GL_TRUE && pStage == kLink) keepProgram = going;
        if (!going || status != GL_TRUE || pStage != kDraw) return status == GL_TRUE;
        drawOnce(pGl, program, hasGeometry(pShaders));
        return pStepDone(true);
    };
    steps();
    // A program outlives its shaders, which are deleted either way.
    for (GLuint name : compiled) pGl.DeleteShader(name);
    // Keeping moves the texts out, so the caller must not count on pShaders afterwards.
    if (keepProgram)
        pLinked.keep(std::move(pShaders), program);
    else if (program != 0)
        pGl.DeleteProgram(program);
}

}  // namespace shader_check
