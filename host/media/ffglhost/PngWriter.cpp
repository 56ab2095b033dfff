/*
 * Encodes an RGBA image as an 8-bit PNG onto an open stream. writePng creates the libpng structs,
 * lets writeRows do the calls that can jump, then destroys the structs whether or not that worked.
 */
#include "ffglhost/PngWriter.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ffglhost {
namespace {

// libpng reports errors by longjmp, so everything that this frame must
// release is plain data held by the caller.
bool writeRows(png_structp pPng, png_infop pInfo, std::FILE* pFile, const Image& pImage)
{
    // A libpng error in any call below comes back here with a non-zero value, so this precedes
    // them all.
    if (setjmp(png_jmpbuf(pPng))) return false;
    png_init_io(pPng, pFile);
    png_set_compression_level(pPng, 3);
    png_set_filter(pPng, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(pPng, pInfo, pImage.mWidth, pImage.mHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(pPng, pInfo);
    // Widened before multiplying, so the product is not cut to 32 bits.
    const std::size_t rowBytes = static_cast<std::size_t>(pImage.mWidth) * 4;
    for (std::uint32_t row = 0; row < pImage.mHeight; ++row)
        png_write_row(pPng, const_cast<png_bytep>(pImage.mPixels.data() + row * rowBytes));
    png_write_end(pPng, pInfo);
    return true;
}

}  // namespace

bool writePng(const Image& pImage, std::FILE* pFile, std::string& pReason)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    errno = 0;
    bool written = info != nullptr && writeRows(png, info, pFile, pImage);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may meet a full disk only when flushed, so success is decided after this.
    if (std::fflush(pFile) != 0 || std::ferror(pFile)) written = false;
    if (!written) pReason = errno != 0 ? std::strerror(errno) : "libpng failed";
    return written;
}

}  // namespace ffglhost
