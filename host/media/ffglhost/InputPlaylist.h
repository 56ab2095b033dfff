// Several inputs played one after the other, as render's --input options
// give them, and started again from the first while more frames are asked
// for than they hold. Gives every frame its time for code 20: the input's
// own timestamps, each input starting a frame after the one before ended,
// or with pRetime simply the frame's number over the rate.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ffglhost/MediaInput.h"

namespace ffglhost {

class InputPlaylist {
public:
    // pFrames: how many frames to give (cycling); nullopt plays every input
    // once. pRate: the rate of stills and of retimed frames.
    InputPlaylist(std::vector<std::unique_ptr<MediaInput>> pInputs, std::optional<std::uint64_t> pFrames,
                  FrameRate pRate, bool pRetime);

    // The next frame, or nullopt when done.
    std::optional<VideoFrame> read(FramePool& pPool);

    // The frames it will give, when known beforehand.
    std::optional<std::uint64_t> total() const { return mTotal; }
    const std::vector<std::unique_ptr<MediaInput>>& inputs() const { return mInputs; }

private:
    std::optional<VideoFrame> readNext(FramePool& pPool);

    std::vector<std::unique_ptr<MediaInput>> mInputs;
    std::optional<std::uint64_t> mLimit;
    std::optional<std::uint64_t> mTotal;
    double mFrameSeconds;
    bool mRetime;
    bool mCanCycle = true;
    std::size_t mCurrent = 0;
    std::uint64_t mGiven = 0;
    std::uint64_t mGivenThisCycle = 0;
    std::uint64_t mGivenThisInput = 0;
    double mBase = 0.0;   // when the current input started
    double mLast = -1.0;  // the time of the last frame given
    std::optional<VideoFrame> mStill;  // a single still image, decoded once
};

}  // namespace ffglhost
