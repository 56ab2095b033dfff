/*
 * Copies rendered frames out of OpenGL without stalling on each one. start() queues a read into
 * the next buffer of the ring and finishOldest() maps the buffer that has waited longest, so
 * frames come out in the order they went in. Neither checks the ring's state: the caller asks
 * full() before the one and empty() before the other.
 */
#include "ffglhost/ReadbackRing.h"

#include <cstring>

#include "ffglhost/HostError.h"

namespace ffglhost {

// A depth of 0 becomes 1, since start() takes a remainder by the number of buffers.
ReadbackRing::ReadbackRing(GLContext& pContext, std::uint32_t pWidth, std::uint32_t pHeight, unsigned pDepth)
    : mGl(pContext.gl()), mWidth(pWidth), mHeight(pHeight), mBuffers(pDepth == 0 ? 1 : pDepth, 0)
{
    const auto bytes = static_cast<GLsizeiptr>(static_cast<std::size_t>(pWidth) * pHeight * 4);
    mGl.GenBuffers(static_cast<GLsizei>(mBuffers.size()), mBuffers.data());
    for (GLuint buffer : mBuffers) {
        mGl.BindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        // Null data reserves the storage without filling it.
        mGl.BufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
    }
    mGl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    throwOnHostGLError("creating the read-back buffers");
}

ReadbackRing::~ReadbackRing()
{
    mGl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    mGl.DeleteBuffers(static_cast<GLsizei>(mBuffers.size()), mBuffers.data());
}

void ReadbackRing::start(GLuint pFramebuffer, double pSeconds)
{
    const GLuint buffer = mBuffers[mNext];
    // With three buffers the indices run 0, 1, 2, 0.
    mNext = (mNext + 1) % mBuffers.size();
    mGl.BindFramebuffer(GL_FRAMEBUFFER, pFramebuffer);
    mGl.BindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With a pack buffer bound, the null pointer is offset 0 into that buffer, not a client
    // address.
    glReadPixels(0, 0, static_cast<GLsizei>(mWidth), static_cast<GLsizei>(mHeight), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    mGl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    throwOnHostGLError("starting to read a frame back");
    mPending.push_back(Pending{buffer, pSeconds});
}

VideoFrame ReadbackRing::finishOldest(FramePool& pPool)
{
    const Pending pending = mPending.front();
    mPending.pop_front();
    const std::size_t rowBytes = static_cast<std::size_t>(mWidth) * 4;
    mGl.BindBuffer(GL_PIXEL_PACK_BUFFER, pending.mBuffer);
    const auto* mapped = static_cast<const std::uint8_t*>(
        mGl.MapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(rowBytes * mHeight), GL_MAP_READ_BIT));
    // Unbinds before either throw; the second covers a null mapping for which OpenGL reported no
    // error.
    if (mapped == nullptr) {
        mGl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        throwOnHostGLError("mapping a read-back buffer");
        throw HostError(ErrorKind::HostGL, "OpenGL gave no address for a read-back buffer: this is a fault of "
                                           "ffgl-host or the driver; please report it");
    }
    std::shared_ptr<Image> image = pPool.acquire(mWidth, mHeight);
    // The framebuffer's rows count from the bottom; images start at the top.
    for (std::uint32_t row = 0; row < mHeight; ++row)
        std::memcpy(image->mPixels.data() + row * rowBytes, mapped + (mHeight - 1 - row) * rowBytes, rowBytes);
    // The mapped pointer ends here, so the copy has to come first.
    mGl.UnmapBuffer(GL_PIXEL_PACK_BUFFER);
    mGl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    throwOnHostGLError("reading a frame back");
    return VideoFrame{std::move(image), pending.mSeconds};
}

}  // namespace ffglhost
