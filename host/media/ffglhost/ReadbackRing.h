// Frames read back through a ring of pixel buffer objects: glReadPixels
// into a buffer returns at once, and the pixels are taken out only when the
// ring is full, a frame or two later, so that the next frame is already
// being drawn while the last one is copied. Needs the context current for
// every call, construction and destruction included.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "ffglhost/GLContext.h"
#include "ffglhost/VideoFrame.h"

namespace ffglhost {

class ReadbackRing {
public:
    ReadbackRing(GLContext& pContext, std::uint32_t pWidth, std::uint32_t pHeight, unsigned pDepth = 3);
    ~ReadbackRing();

    ReadbackRing(const ReadbackRing&) = delete;
    ReadbackRing& operator=(const ReadbackRing&) = delete;

    // True when start() needs a buffer that finishOldest() must empty first.
    bool full() const { return mPending.size() == mBuffers.size(); }
    bool empty() const { return mPending.empty(); }

    // Starts reading all of pFramebuffer, for a frame of time pSeconds.
    void start(GLuint pFramebuffer, double pSeconds);
    // Waits for the oldest read to end and gives its frame, top row first,
    // in an image from pPool.
    VideoFrame finishOldest(FramePool& pPool);

private:
    struct Pending {
        GLuint mBuffer;
        double mSeconds;
    };

    const GLFunctions& mGl;
    std::uint32_t mWidth;
    std::uint32_t mHeight;
    std::vector<GLuint> mBuffers;
    std::size_t mNext = 0;
    std::deque<Pending> mPending;
};

}  // namespace ffglhost
