/*
 * Turns an image file into pixels laid out for OpenGL. The file is read whole under a size limit,
 * decoded to RGBA by the C decoder, then copied row by row into the caller's image. A refused file
 * leaves a sentence for the user in pReason, and the image is written only after decoding has
 * succeeded.
 */
#include "shader_plugin/ImageFile.h"

#include <cstring>
#include <memory>

#include "ImageDecoder.h"
#include "platform/FileRead.h"
#include "shader_plugin/TextFiles.h"

namespace shader_plugin {

bool readImageFile(const std::string& pPath, DecodedImage& pImage, std::string& pReason)
{
    std::string bytes;
    const platform::FileReadStatus read = platform::readRegularFile(pPath, kImageFileLimit, bytes);
    switch (read) {
    case platform::FileReadStatus::Read: break;
    case platform::FileReadStatus::NotFound: pReason = "There is no file at this path."; return false;
    case platform::FileReadStatus::NotRegular: pReason = "It is not an ordinary file."; return false;
    case platform::FileReadStatus::TooLarge:
        pReason = "The file is larger than 64 MiB, the most an imported image may hold.";
        return false;
    default: pReason = pack::unreadableReason(read, pack::TextFileKind::Shader); return false;
    }
    int width = 0;
    int height = 0;
    // Owns the decoder's buffer, so it is freed on every way out, even if the resize below throws.
    // The size limit keeps the byte count within an int.
    const std::unique_ptr<unsigned char, void (*)(unsigned char*)> pixels(
        shadeweaverDecodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                               &width, &height),
        shadeweaverFreeImage);
    if (!pixels || width <= 0 || height <= 0) {
        pReason = std::string("It is no PNG or JPEG image that can be read (") + shadeweaverImageFailure() + ").";
        return false;
    }
    pImage.mWidth = static_cast<std::uint32_t>(width);
    pImage.mHeight = static_cast<std::uint32_t>(height);
    // Four bytes a pixel, multiplied as size_t rather than int. With three rows, row 0 of the
    // decoder lands in row 2 and row 2 in row 0.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    pImage.mPixels.resize(row * static_cast<std::size_t>(height));
    // OpenGL takes the bottom row first.
    for (int y = 0; y < height; ++y)
        std::memcpy(pImage.mPixels.data() + static_cast<std::size_t>(height - 1 - y) * row,
                    pixels.get() + static_cast<std::size_t>(y) * row, row);
    return true;
}

}  // namespace shader_plugin
