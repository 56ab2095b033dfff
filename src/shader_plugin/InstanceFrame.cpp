// Drawing one frame: the host's input texture through the instance's program
// onto a quad over the whole viewport, into whatever the host has bound.
// Part of the Instance class, whose build is Instance.cpp's.
#include "shader_plugin/GLErrors.h"
#include "shader_plugin/Instance.h"
#include "shader_plugin/ShaderCheck.h"
#include "ffgl/FrameQuad.h"

namespace shader_plugin {
namespace {

// The single input texture of a record the plugin can draw, or null.
const ffgl::TextureStruct* acceptedInput(const ffgl::ProcessOpenGLStruct* pRecord)
{
    if (pRecord == nullptr || pRecord->numInputTextures != 1 || pRecord->inputTextures == nullptr)
        return nullptr;
    const ffgl::TextureStruct* texture = pRecord->inputTextures[0];
    // A zero allocation has no texture coordinates to give.
    if (texture == nullptr || texture->HardwareWidth == 0 || texture->HardwareHeight == 0) return nullptr;
    return texture;
}

}  // namespace

void Instance::processOpenGL(ffgl::Word* pInput)
{
    const auto* record = ffgl::asAddress<const ffgl::ProcessOpenGLStruct>(*pInput);
    mFrameErrors.drainHostErrors(ffgl::Code::ProcessOpenGL);
    *pInput = ffgl::FF_FAIL;
    if (mPasses) {
        if (record != nullptr) processPasses(*record, pInput);
        return;
    }
    // A source draws without an input, whatever the host passes.
    const ffgl::TextureStruct* texture = mNeedsInput ? acceptedInput(record) : nullptr;
    if (mNeedsInput ? texture == nullptr : record == nullptr) return;
    if (!mDrawCheck.cleared() && !shaderSetMayBeDrawn(mDrawCheck, mFrameErrors.pluginName())) return;

    // Set up: the input on unit 0 (a dialect's copied to its own size when
    // the host's texture is larger), our program.
    const GLuint input = texture == nullptr ? 0 : mChannels ? mChannels->inputTexture(*texture) : texture->Handle;
    glActiveTexture(GL_TEXTURE0);
    if (texture != nullptr) glBindTexture(GL_TEXTURE_2D, input);
    mFrameErrors.check();
    glUseProgram(mProgram);
    mFrameErrors.check();
    // The texture coordinates that take exactly the part holding the image,
    // which IMAGEEXTENT gives the shader too.
    const double s = texture ? static_cast<double>(texture->Width) / static_cast<double>(texture->HardwareWidth) : 1.0;
    const double t = texture ? static_cast<double>(texture->Height) / static_cast<double>(texture->HardwareHeight) : 1.0;
    setFrameUniforms();
    if (mInputs.hasSizeBuiltIns() && takeSizes(texture, s, t)) mInputs.setSizeBuiltIns(mValues);
    if (mChannels) mChannels->bind(texture, mValues.mTime);

    // Draw.
    ffgl::drawFrameQuad(mPrimitive, s, t);
    mFrameErrors.check();

    // Reset, not restore: whatever the host had bound, unit 0 is left
    // active with no texture bound and no program in use.
    if (mChannels) mChannels->unbind();
    glUseProgram(0);
    if (texture != nullptr) glBindTexture(GL_TEXTURE_2D, 0);
    mFrameErrors.check();
    *pInput = ffgl::FF_SUCCESS;
}

void Instance::processPasses(const ffgl::ProcessOpenGLStruct& pRecord, ffgl::Word* pInput)
{
    // The inputs it must have; those after them may be missing, and are
    // transparent black.
    const std::uint32_t needed = mIsf->plan().mMinimumInputs;
    if (pRecord.numInputTextures < needed || (needed > 0 && pRecord.inputTextures == nullptr)) return;
    for (std::uint32_t i = 0; i < needed; ++i)
        if (pRecord.inputTextures[i] == nullptr || pRecord.inputTextures[i]->HardwareWidth == 0 ||
            pRecord.inputTextures[i]->HardwareHeight == 0)
            return;
    if (!mDrawCheck.cleared() && !shaderSetMayBeDrawn(mDrawCheck, mFrameErrors.pluginName())) return;

    GLint hostProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &hostProgram);
    glUseProgram(mProgram);
    mFrameErrors.check();
    setFrameUniforms();
    const bool drawn = mPasses->draw(mProgram, hostProgram, pRecord, passSizes());
    mFrameErrors.check();
    if (drawn) *pInput = ffgl::FF_SUCCESS;
}

}  // namespace shader_plugin
