// Several plugin instances drawn one after the other in one context, as
// hosts chain effects: the first draws the input, each next one draws what
// the one before it drew, through that one's framebuffer texture. Needs the
// context current for every call, construction and destruction included.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ffglhost/FrameRenderer.h"
#include "ffglhost/InputTexture.h"
#include "ffglhost/PluginLibrary.h"

namespace ffglhost {

struct ChainLink {
    PluginLibrary* mPlugin;
    ffgl::Word mHandle;     // an instance made at the chain's size
    std::string mLabel;     // "Name (file.so)", for messages
};

class EffectChain {
public:
    EffectChain(GLContext& pContext, std::vector<ChainLink> pLinks, std::uint32_t pWidth, std::uint32_t pHeight);

    void leaveErrorBeforeFrames(bool pLeave);

    // Code 20 with pSeconds for every link that takes the time, then code 17
    // for each in order; pInput is null for a source. Throws HostError
    // (PluginFailed) naming the link and frame pNumber (from 1) when one
    // answers FF_FAIL; OpenGL errors a plugin left are written to standard
    // error. Returns the framebuffer that holds the result.
    const FrameRenderer& draw(const InputTexture* pInput, double pSeconds, std::uint64_t pNumber);
    // The same with every input the first link takes (a transition's two),
    // in order; none for a source. The links after it take one, the one
    // before them.
    const FrameRenderer& draw(std::span<const InputTexture* const> pInputs, double pSeconds, std::uint64_t pNumber);

    std::uint32_t width() const { return mWidth; }
    std::uint32_t height() const { return mHeight; }

private:
    struct Stage {
        ChainLink mLink;
        bool mTakesTime;
        std::unique_ptr<FrameRenderer> mRenderer;
    };

    std::vector<Stage> mStages;
    std::uint32_t mWidth;
    std::uint32_t mHeight;
};

}  // namespace ffglhost
