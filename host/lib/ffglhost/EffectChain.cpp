/*
 * Draws a frame through a row of plugins, where each stage owns a FrameRenderer and the colour
 * texture of one stage is the input of the next. The constructor makes the renderers once and draw
 * reuses them, so the returned renderer belongs to the chain and its picture lasts until the next
 * draw. Plugins are held by plain pointer and must outlive the chain.
 */
#include "ffglhost/EffectChain.h"

#include <cstdio>
#include <iostream>

#include "ffglhost/HostError.h"

namespace ffglhost {

EffectChain::EffectChain(GLContext& pContext, std::vector<ChainLink> pLinks, std::uint32_t pWidth,
                         std::uint32_t pHeight)
    : mWidth(pWidth), mHeight(pHeight)
{
    for (ChainLink& link : pLinks) {
        // Asked once here rather than per frame, and before link is moved from in the next
        // statement.
        const bool takesTime = link.mPlugin->getPluginCaps(ffgl::Capability::SetTime) == 1;
        mStages.push_back(Stage{std::move(link), takesTime, std::make_unique<FrameRenderer>(pContext, pWidth, pHeight)});
    }
    // draw dereferences the last stage's renderer and relies on there being one.
    if (mStages.empty()) throw HostError(ErrorKind::Usage, "a chain of effects needs at least one plugin");
}

void EffectChain::leaveErrorBeforeFrames(bool pLeave)
{
    for (Stage& stage : mStages) stage.mRenderer->leaveErrorBeforeFrames(pLeave);
}

const FrameRenderer& EffectChain::draw(const InputTexture* pInput, double pSeconds, std::uint64_t pNumber)
{
    const InputTexture* const inputs[] = {pInput};
    // A null input becomes an empty span, so the renderer never meets a null pointer among its
    // inputs.
    return draw(std::span<const InputTexture* const>(inputs, pInput != nullptr ? 1 : 0), pSeconds, pNumber);
}

const FrameRenderer& EffectChain::draw(std::span<const InputTexture* const> pInputs, double pSeconds,
                                       std::uint64_t pNumber)
{
    const FrameRenderer* previous = nullptr;
    for (std::size_t i = 0; i < mStages.size(); ++i) {
        Stage& stage = mStages[i];
        if (stage.mTakesTime) stage.mLink.mPlugin->setTime(stage.mLink.mHandle, pSeconds);
        bool drawn;
        if (previous != nullptr) {
            // Only the first stage sees pInputs. With links A, B and C, B gets A's texture and C
            // gets B's, one input each.
            const ffgl::TextureStruct inputs[] = {previous->outputTexture()};
            drawn = stage.mRenderer->renderFrame(*stage.mLink.mPlugin, stage.mLink.mHandle, inputs);
        } else {
            drawn = stage.mRenderer->renderFrame(*stage.mLink.mPlugin, stage.mLink.mHandle, pInputs);
        }
        // Ends the frame at once: later links are not drawn, and the OpenGL errors collected for
        // this link are not printed.
        if (!drawn)
            throw HostError(ErrorKind::PluginFailed, stage.mLink.mLabel +
                                                         " answered FF_FAIL to process OpenGL (code 17) on frame " +
                                                         std::to_string(pNumber) + ": see its alerts above");
        if (!stage.mRenderer->pluginGLErrors().empty()) {
            std::string list;
            for (GLenum error : stage.mRenderer->pluginGLErrors()) {
                // The longest entry, a separator with eight hex digits, takes 12 characters and
                // the terminator. Errors 1280 and 1282 make the list "0x0500, 0x0502".
                char hex[16];
                std::snprintf(hex, sizeof hex, "%s0x%04X", list.empty() ? "" : ", ", error);
                list += hex;
            }
            std::cerr << "render: frame " << pNumber << ": " << (mStages.size() > 1 ? stage.mLink.mLabel + ": " : "")
                      << "the plugin left OpenGL errors queued: " << list << "\n";
        }
        previous = stage.mRenderer.get();
    }
    return *previous;
}

}  // namespace ffglhost
