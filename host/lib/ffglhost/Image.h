// An RGBA image of 8 bits per channel in memory, rows from the top down, as
// image files store them; reading and writing files through stb.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ffglhost {

struct Rgba {
    std::uint8_t mR, mG, mB, mA;

    bool operator==(const Rgba&) const = default;
};

// How an image's rows lie in memory: the top row first (Image's own
// order, as files store them), or the bottom row first (OpenGL's).
enum class RowOrder { TopFirst, BottomFirst };

struct Image {
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::vector<std::uint8_t> mPixels;  // width * height * 4 bytes, row 0 at the top

    static Image filled(std::uint32_t pWidth, std::uint32_t pHeight, Rgba pColour);

    Rgba at(std::uint32_t pX, std::uint32_t pY) const;  // pY = 0 is the top row
    void set(std::uint32_t pX, std::uint32_t pY, Rgba pColour);
};

// Any format stb_image reads (PNG, JPEG, BMP, TGA, GIF, PSD, HDR, PNM),
// converted to RGBA. Throws HostError (Image) naming the file and stb's reason.
Image loadImage(const std::string& pPath);

// Writes a PNG; throws HostError (Image) when the file cannot be written.
void savePng(const Image& pImage, const std::string& pPath);

// A smooth colour pattern with distinct corners, for runs without an input file.
Image makeTestPattern(std::uint32_t pWidth, std::uint32_t pHeight);

}  // namespace ffglhost
