/*
 * Builds, reads and writes images held as one tightly packed block of four bytes per pixel. Files
 * come in through loadImage and leave through savePng, both by way of stb, whose failures become a
 * HostError of kind Image. Pixel access rests on one rule, byte (y * width + x) * 4, so mPixels
 * must hold exactly width * height * 4 bytes.
 */
#include "ffglhost/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "ffglhost/HostError.h"

namespace ffglhost {

Image Image::filled(std::uint32_t pWidth, std::uint32_t pHeight, Rgba pColour)
{
    Image image;
    image.mWidth = pWidth;
    image.mHeight = pHeight;
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits.
    image.mPixels.resize(static_cast<std::size_t>(pWidth) * pHeight * 4);
    for (std::size_t i = 0; i < image.mPixels.size(); i += 4) {
        image.mPixels[i] = pColour.mR;
        image.mPixels[i + 1] = pColour.mG;
        image.mPixels[i + 2] = pColour.mB;
        image.mPixels[i + 3] = pColour.mA;
    }
    return image;
}

Rgba Image::at(std::uint32_t pX, std::uint32_t pY) const
{
    // There is no bounds check: pX and pY must be below the width and height. In an image 4 pixels
    // wide, (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const std::uint8_t* p = &mPixels[(static_cast<std::size_t>(pY) * mWidth + pX) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

void Image::set(std::uint32_t pX, std::uint32_t pY, Rgba pColour)
{
    std::uint8_t* p = &mPixels[(static_cast<std::size_t>(pY) * mWidth + pX) * 4];
    p[0] = pColour.mR;
    p[1] = pColour.mG;
    p[2] = pColour.mB;
    p[3] = pColour.mA;
}

Image loadImage(const std::string& pPath)
{
    // stb's reasons ("can't fopen") say little about a missing file.
    if (!std::ifstream(pPath))
        throw HostError(ErrorKind::Image,
                        "cannot read image " + pPath + ": " + std::strerror(errno) + "; check the path");
    int width = 0, height = 0, channels = 0;
    // The final 4 makes stb deliver RGBA whatever the file holds; channels receives the file's own
    // count and is not used.
    stbi_uc* data = stbi_load(pPath.c_str(), &width, &height, &channels, 4);
    if (data == nullptr)
        throw HostError(ErrorKind::Image, "cannot read image " + pPath + ": " + stbi_failure_reason() +
                                              "; give a PNG, JPEG, BMP, TGA, GIF, PSD, HDR or PNM file");
    Image image;
    image.mWidth = static_cast<std::uint32_t>(width);
    image.mHeight = static_cast<std::uint32_t>(height);
    // The pixels are copied because the buffer belongs to stb and has to go back through
    // stbi_image_free.
    image.mPixels.assign(data, data + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(data);
    return image;
}

void savePng(const Image& pImage, const std::string& pPath)
{
    // stb tries every row filter on every row and then deflates at level 8,
    // which costs far more than the frames of a long sequence: one fixed
    // filter and a light level write about four times faster, for files
    // some 20% larger.
    stbi_write_force_png_filter = 1;  // "sub"
    // Both settings are globals of stb, so they stay in force for later PNG writes in the process.
    stbi_write_png_compression_level = 1;
    const int ok = stbi_write_png(pPath.c_str(), static_cast<int>(pImage.mWidth), static_cast<int>(pImage.mHeight), 4,
                                  pImage.mPixels.data(), static_cast<int>(pImage.mWidth * 4));
    if (!ok)
        throw HostError(ErrorKind::Image,
                        "cannot write image " + pPath + ": check that its folder exists and is writable");
}

Image makeTestPattern(std::uint32_t pWidth, std::uint32_t pHeight)
{
    Image image = Image::filled(pWidth, pHeight, Rgba{0, 0, 0, 255});
    for (std::uint32_t y = 0; y < pHeight; ++y)
        for (std::uint32_t x = 0; x < pWidth; ++x) {
            // Dividing by the size less one brings the last column to exactly 255, and a width of
            // 1 must not divide by zero. At width 3, u runs 0, 127, 255.
            const auto u = static_cast<std::uint8_t>(pWidth > 1 ? 255 * x / (pWidth - 1) : 0);
            const auto v = static_cast<std::uint8_t>(pHeight > 1 ? 255 * y / (pHeight - 1) : 0);
            // Blue falls as red and green rise: 255 at the top left, 128 at the top right and
            // bottom left, 1 at the bottom right.
            image.set(x, y, Rgba{u, v, static_cast<std::uint8_t>(255 - u / 2 - v / 2), 255});
        }
    return image;
}

}  // namespace ffglhost
