// One frame on its way through the render pipeline, and the pool its pixels
// come from. Frames of a long run recycle a handful of buffers, so that
// resident memory stays flat and no frame pays for fresh pages.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "ffglhost/Image.h"

namespace ffglhost {

// A rate as a fraction, as containers store it (30000/1001); 0/1 is unknown.
struct FrameRate {
    int mNum = 0;
    int mDen = 1;

    bool known() const { return mNum > 0 && mDen > 0; }
    double value() const { return known() ? static_cast<double>(mNum) / mDen : 0.0; }
};

struct VideoFrame {
    std::shared_ptr<const Image> mImage;
    double mSeconds = 0.0;  // the frame's time: from its input's timestamps, or its number over the rate
    // Decoders write rows bottom first, as textures take them, when a
    // conversion is made anyway: the upload then needs no flip of its own.
    RowOrder mRows = RowOrder::TopFirst;
};

// How many RGBA frames of pWidth x pHeight a queue may hold so that they
// take no more than pBytes: at least one, at most pMost. Queues sized so
// keep a few small frames in flight for smoothness but only one or two of
// 1080p and up, whose memory a long render would otherwise hold throughout.
inline unsigned framesWithin(std::size_t pBytes, std::uint32_t pWidth, std::uint32_t pHeight, unsigned pMost)
{
    const std::size_t frameBytes = static_cast<std::size_t>(pWidth) * pHeight * 4;
    const std::size_t fit = frameBytes == 0 ? pMost : pBytes / frameBytes;
    return static_cast<unsigned>(fit < 1 ? 1 : fit > pMost ? pMost : fit);
}

// Hands out images of a given size whose buffers return to the pool when
// the last reference goes. Thread-safe; kept alive by the images it lent.
class FramePool : public std::enable_shared_from_this<FramePool> {
public:
    static std::shared_ptr<FramePool> create() { return std::shared_ptr<FramePool>(new FramePool()); }

    // An image of pWidth x pHeight whose pixels are left as the last user
    // left them: the caller overwrites all of them.
    std::shared_ptr<Image> acquire(std::uint32_t pWidth, std::uint32_t pHeight)
    {
        std::unique_ptr<Image> image;
        {
            std::lock_guard lock(mMutex);
            for (auto it = mFree.begin(); it != mFree.end(); ++it)
                if ((*it)->mWidth == pWidth && (*it)->mHeight == pHeight) {
                    image = std::move(*it);
                    mFree.erase(it);
                    break;
                }
        }
        if (!image) {
            image = std::make_unique<Image>();
            image->mWidth = pWidth;
            image->mHeight = pHeight;
            image->mPixels.resize(static_cast<std::size_t>(pWidth) * pHeight * 4);
        }
        std::shared_ptr<FramePool> self = shared_from_this();
        return std::shared_ptr<Image>(image.release(), [self](Image* pImage) { self->giveBack(pImage); });
    }

private:
    FramePool() = default;

    void giveBack(Image* pImage)
    {
        std::lock_guard lock(mMutex);
        // More than a few idle buffers means the sizes changed; let them go.
        if (mFree.size() < 8)
            mFree.emplace_back(pImage);
        else
            delete pImage;
    }

    std::mutex mMutex;
    std::vector<std::unique_ptr<Image>> mFree;
};

}  // namespace ffglhost
