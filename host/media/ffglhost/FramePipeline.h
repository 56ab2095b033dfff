// render's frame loop as a pipeline: a thread decodes the input into a
// bounded queue; the calling thread, which holds the context, uploads each
// frame, draws it through the chain and starts its read-back into a pixel
// buffer; frames that have come back go through a second bounded queue to
// a thread that encodes and writes them. At most a few frames are in
// flight, so memory stays the same however long the input is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "ffglhost/EffectChain.h"
#include "ffglhost/InputPlaylist.h"
#include "ffglhost/MediaOutput.h"

namespace ffglhost {

// The bytes of frames that each queue of the pipeline, and its ring of
// read-back buffers, holds at most: three frames of 720p, one of 1080p.
constexpr std::size_t kQueuedFrameBytes = 12u << 20;

struct PipelineSettings {
    bool mPowerOfTwoTextures = false;  // input textures as many hosts allocate them
    unsigned mQueueDepth = 3;          // frames waiting on each side of the drawing, at most (fewer when large)
    unsigned mReadbackDepth = 2;       // pixel buffers in flight, at most (one when large)
    // For a source (no input): how many frames, and the rate of their time.
    std::uint64_t mSourceFrames = 1;
    FrameRate mSourceRate{30, 1};
    // Called on the calling thread, the context current, just before frame
    // pNumber (from 1) is drawn: what changes from frame to frame, such as
    // a parameter moving over the render.
    std::function<void(std::uint64_t pNumber)> mBeforeFrame;
};

// Runs the whole input (pInput null: a source plugin) through pChain into
// pOutput and finishes it; pOnFrame gets the number of frames drawn after
// each one, on the calling thread. Returns the frames written. The first
// failure of any thread is thrown once all have stopped.
std::uint64_t runFramePipeline(GLContext& pContext, EffectChain& pChain, InputPlaylist* pInput, MediaOutput& pOutput,
                               const PipelineSettings& pSettings,
                               const std::function<void(std::uint64_t)>& pOnFrame = {});
// The same with every input the chain's first plugin takes, in step: frame
// i of each goes with frame i of the others, each decoded on a thread of
// its own, until any of them ends; the first one's frames give the time.
// None: a source.
std::uint64_t runFramePipeline(GLContext& pContext, EffectChain& pChain, std::span<InputPlaylist* const> pInputs,
                               MediaOutput& pOutput, const PipelineSettings& pSettings,
                               const std::function<void(std::uint64_t)>& pOnFrame = {});

}  // namespace ffglhost
