#include "ffglhost/PixelConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <thread>

namespace ffglhost {
namespace {

// The image's pixels as a frame that libswscale may read or write in place:
// a buffer that it does not own, so that nothing is copied or freed. Rows
// bottom first are the last row's address and a negative stride, which
// libswscale walks at no cost.
void wrap(AVFrame& pFrame, const Image& pImage, RowOrder pRows = RowOrder::TopFirst)
{
    av_frame_unref(&pFrame);
    auto* pixels = const_cast<std::uint8_t*>(pImage.mPixels.data());
    pFrame.buf[0] = av_buffer_create(pixels, static_cast<int>(pImage.mPixels.size()), [](void*, std::uint8_t*) {},
                                     nullptr, 0);
    const int rowBytes = static_cast<int>(pImage.mWidth * 4);
    const bool flipped = pRows == RowOrder::BottomFirst && pImage.mHeight > 0;
    pFrame.data[0] = flipped ? pixels + static_cast<std::size_t>(rowBytes) * (pImage.mHeight - 1) : pixels;
    pFrame.linesize[0] = flipped ? -rowBytes : rowBytes;
    pFrame.width = static_cast<int>(pImage.mWidth);
    pFrame.height = static_cast<int>(pImage.mHeight);
    pFrame.format = AV_PIX_FMT_RGBA;
}

}  // namespace

PixelConverter::~PixelConverter()
{
    sws_freeContext(mContext);
    av_frame_free(&mWrapped);
}

bool PixelConverter::toRgba(const AVFrame& pFrame, Image& pImage, RowOrder pRows)
{
    if (!mWrapped) mWrapped = av_frame_alloc();
    wrap(*mWrapped, pImage, pRows);
    const bool done = convert(pFrame, *mWrapped);
    av_frame_unref(mWrapped);
    return done;
}

bool PixelConverter::fromRgba(const Image& pImage, AVFrame& pFrame)
{
    if (!mWrapped) mWrapped = av_frame_alloc();
    wrap(*mWrapped, pImage);
    const bool done = convert(*mWrapped, pFrame);
    av_frame_unref(mWrapped);
    return done;
}

bool PixelConverter::convert(const AVFrame& pSource, AVFrame& pTarget)
{
    const int key[6] = {pSource.width, pSource.height, pSource.format, pTarget.width, pTarget.height, pTarget.format};
    if (mContext == nullptr || !std::equal(key, key + 6, mKey)) {
        sws_freeContext(mContext);
        mContext = sws_alloc_context();
        av_opt_set_int(mContext, "srcw", pSource.width, 0);
        av_opt_set_int(mContext, "srch", pSource.height, 0);
        av_opt_set_int(mContext, "src_format", pSource.format, 0);
        av_opt_set_int(mContext, "dstw", pTarget.width, 0);
        av_opt_set_int(mContext, "dsth", pTarget.height, 0);
        av_opt_set_int(mContext, "dst_format", pTarget.format, 0);
        // Chroma taken from every pixel of an RGBA source, not every other
        // one: sharper colour edges in 4:2:0, and libswscale's quicker path
        // there, half the time of the default at 720p.
        av_opt_set_int(mContext, "sws_flags", SWS_BILINEAR | SWS_FULL_CHR_H_INP, 0);
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        av_opt_set_int(mContext, "threads", std::min(4u, cores), 0);
        if (sws_init_context(mContext, nullptr, nullptr) < 0) {
            sws_freeContext(mContext);
            mContext = nullptr;
            return false;
        }
        std::copy(key, key + 6, mKey);
    }
    return sws_scale_frame(mContext, &pTarget, &pSource) >= 0;
}

}  // namespace ffglhost
