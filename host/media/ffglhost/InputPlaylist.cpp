/*
 * Joins several inputs into one run of frames on a single timeline. read applies the frame limit
 * and records the time and count of what it returns; readNext picks the input, moves on when it
 * ends and rewinds them all for another round. Both share mLast and mGiven, so frames have to
 * leave through read for the next input's start to come out right.
 */
#include "ffglhost/InputPlaylist.h"

#include <algorithm>

namespace ffglhost {

InputPlaylist::InputPlaylist(std::vector<std::unique_ptr<MediaInput>> pInputs, std::optional<std::uint64_t> pFrames,
                             FrameRate pRate, bool pRetime)
    : mInputs(std::move(pInputs)), mLimit(pFrames), mFrameSeconds(1.0 / (pRate.known() ? pRate.value() : 30.0)),
      mRetime(pRetime)
{
    std::optional<std::uint64_t> sum = 0;
    // One input of unknown length leaves the sum unknown for good, and one that cannot rewind
    // rules out cycling for them all.
    for (const auto& input : mInputs) {
        mCanCycle = mCanCycle && input->info().mRewindable;
        if (sum && input->info().mFrames)
            *sum += *input->info().mFrames;
        else
            sum.reset();
    }
    // Inputs of 100 and 50 frames with a limit of 200 total 200 when all can rewind, but 150 when
    // one cannot.
    if (!mLimit)
        mTotal = sum;
    else if (mCanCycle)
        mTotal = mLimit;
    else
        mTotal = sum ? std::min(*sum, *mLimit) : mLimit;
}

std::optional<VideoFrame> InputPlaylist::read(FramePool& pPool)
{
    if (mLimit && mGiven >= *mLimit) return std::nullopt;
    std::optional<VideoFrame> frame = readNext(pPool);
    if (!frame) return std::nullopt;
    if (mRetime) frame->mSeconds = static_cast<double>(mGiven) * mFrameSeconds;
    mLast = frame->mSeconds;
    ++mGiven;
    return frame;
}

std::optional<VideoFrame> InputPlaylist::readNext(FramePool& pPool)
{
    // One still image repeated is decoded once, not for every frame.
    if (mInputs.size() == 1 && mInputs.front()->info().mFrames == 1u && mLimit) {
        if (!mStill) {
            mStill = mInputs.front()->read(pPool);
            if (!mStill) return std::nullopt;
        }
        VideoFrame frame = *mStill;
        frame.mSeconds = static_cast<double>(mGiven) * mFrameSeconds;
        return frame;
    }
    while (!mInputs.empty()) {
        if (mCurrent == mInputs.size()) {
            // Another round only when asked for more, and when the last one
            // gave anything at all.
            if (!mLimit || !mCanCycle || mGivenThisCycle == 0) return std::nullopt;
            // mBase stays as it is: it moved on when the last input ended, so time keeps rising
            // across rounds.
            for (auto& input : mInputs) input->rewind();
            mCurrent = 0;
            mGivenThisCycle = 0;
            mGivenThisInput = 0;
        }
        std::optional<VideoFrame> frame = mInputs[mCurrent]->read(pPool);
        if (frame) {
            // Images carry no time of their own: they follow one another at the rate.
            if (!mInputs[mCurrent]->info().mRate.known())
                frame->mSeconds = static_cast<double>(mGivenThisInput) * mFrameSeconds;
            frame->mSeconds += mBase;
            ++mGivenThisInput;
            ++mGivenThisCycle;
            return frame;
        }
        ++mCurrent;
        mGivenThisInput = 0;
        // mLast is negative until a frame has been given, so empty inputs at the start leave the
        // base at 0. Three images at 30 per second end at 2/30, and the next input starts at 3/30.
        mBase = mLast < 0 ? 0.0 : mLast + mFrameSeconds;
    }
    return std::nullopt;
}

}  // namespace ffglhost
