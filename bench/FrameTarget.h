// The host's side of a benchmark frame, as ffgl-host sets it up: a
// framebuffer of the frame's size, bound, with the viewport over all of it,
// an input texture of the same size, and the code 17 record that names it.
// Needs the context current throughout.
#pragma once

#include "ffgl/FreeFrame.h"
#include "ffglhost/FrameRenderer.h"
#include "ffglhost/GLContext.h"
#include "ffglhost/Image.h"
#include "ffglhost/InputTexture.h"

namespace shadeweaver_bench {

struct FrameTarget {
    FrameTarget(ffglhost::GLContext& pContext, std::uint32_t pWidth, std::uint32_t pHeight)
        : mRenderer(pContext, pWidth, pHeight), mTexture(ffglhost::makeTestPattern(pWidth, pHeight))
    {
        mRenderer.beginFrame();  // the plugin and the bare draws change neither binding
        mRecord = mTexture.record();
    }

    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;

    ffglhost::FrameRenderer mRenderer;
    ffglhost::InputTexture mTexture;
    ffgl::TextureStruct mRecord{};
    ffgl::TextureStruct* mInputs[1] = {&mRecord};
    ffgl::ProcessOpenGLStruct mFrame{1, mInputs, mRenderer.framebuffer()};
};

}  // namespace shadeweaver_bench
