// Images an ISF file imports: PNG and JPEG files, read without waiting and
// decoded by the plugin's own copy of stb_image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shader_plugin {

struct DecodedImage {
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::vector<std::uint8_t> mPixels;  // RGBA, bottom row first, as OpenGL takes them
};

// An image file is at most this large: far above any texture a shader
// imports, and a limit on what a wrong path can make the host read.
constexpr std::size_t kImageFileLimit = 64u * 1024 * 1024;

// Reads and decodes pPath; false with pReason (why, for a second line of an
// alert) when it cannot be read or is no PNG or JPEG that can be decoded.
bool readImageFile(const std::string& pPath, DecodedImage& pImage, std::string& pReason);

}  // namespace shader_plugin
