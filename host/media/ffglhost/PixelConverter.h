// Conversion between the frames of FFmpeg's codecs (YUV, mostly) and the
// RGBA images the host draws, split over a few threads by libswscale: at
// 720p and above a single thread converting falls behind the drawing.
#pragma once

#include <cstdint>

#include "ffglhost/Image.h"

struct AVFrame;
struct SwsContext;

namespace ffglhost {

class PixelConverter {
public:
    PixelConverter() = default;
    ~PixelConverter();

    PixelConverter(const PixelConverter&) = delete;
    PixelConverter& operator=(const PixelConverter&) = delete;

    // pFrame (any size and format FFmpeg knows) into pImage of the same
    // size, its rows in pRows' order; false when libswscale cannot convert
    // its format.
    bool toRgba(const AVFrame& pFrame, Image& pImage, RowOrder pRows = RowOrder::TopFirst);
    // pImage into pFrame, whose size, format and buffers are set.
    bool fromRgba(const Image& pImage, AVFrame& pFrame);

private:
    bool convert(const AVFrame& pSource, AVFrame& pTarget);

    SwsContext* mContext = nullptr;
    int mKey[6] = {};  // source and target size and format it was made for
    AVFrame* mWrapped = nullptr;  // an image lent to libswscale as a frame
};

}  // namespace ffglhost
