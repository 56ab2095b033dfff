/*
 * Keeps images as tightly packed RGBA bytes and moves them to and from files through stb. Every
 * function relies on the same layout, four bytes per pixel with no padding between rows, so
 * loading forces four channels and saving passes a row stride of width times 4. File failures
 * surface as HostError.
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
    image.width = pWidth;
    image.height = pHeight;
    // Widened before multiplying, as 32 bits would wrap: 40000 x 40000 pixels need 6.4 billion
    // bytes.
    image.pixels.resize(static_cast<std::size_t>(pWidth) * pHeight * 4);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = pColour.r;
        image.pixels[i + 1] = pColour.g;
        image.pixels[i + 2] = pColour.b;
        image.pixels[i + 3] = pColour.a;
    }
    return image;
}

Rgba Image::at(std::uint32_t pX, std::uint32_t pY) const
{
    // The caller keeps pX below width and pY below height. With a width of 10, pixel (3, 2) is
    // number 23 and starts at byte 92.
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(pY) * width + pX) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

void Image::set(std::uint32_t pX, std::uint32_t pY, Rgba pColour)
{
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(pY) * width + pX) * 4];
    p[0] = pColour.r;
    p[1] = pColour.g;
    p[2] = pColour.b;
    p[3] = pColour.a;
}

Image loadImage(const std::string& pPath)
{
    // stb's reasons ("can't fopen") say little about a missing file.
    if (!std::ifstream(pPath))
        throw HostError(ErrorKind::Image,
                        "cannot read image " + pPath + ": " + std::strerror(errno) + "; check the path");
    int width = 0, height = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count.
    stbi_uc* data = stbi_load(pPath.c_str(), &width, &height, &channels, 4);
    if (data == nullptr)
        throw HostError(ErrorKind::Image, "cannot read image " + pPath + ": " + stbi_failure_reason() +
                                              "; give a PNG, JPEG, BMP, TGA, GIF, PSD, HDR or PNM file");
    Image image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    // The pixels are copied because stb's buffer must go back through stbi_image_free.
    image.pixels.assign(data, data + static_cast<std::size_t>(width) * height * 4);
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
    // Both settings are globals of stb, so they also apply to PNGs written later in the process.
    stbi_write_png_compression_level = 1;
    const int ok = stbi_write_png(pPath.c_str(), static_cast<int>(pImage.width), static_cast<int>(pImage.height), 4,
                                  pImage.pixels.data(), static_cast<int>(pImage.width * 4));
    if (!ok)
        throw HostError(ErrorKind::Image,
                        "cannot write image " + pPath + ": check that its folder exists and is writable");
}

Image makeTestPattern(std::uint32_t pWidth, std::uint32_t pHeight)
{
    Image image = Image::filled(pWidth, pHeight, Rgba{0, 0, 0, 255});
    for (std::uint32_t y = 0; y < pHeight; ++y)
        for (std::uint32_t x = 0; x < pWidth; ++x) {
            // Spreads 0 to 255 across the width, so a width of 5 gives 0, 63, 127, 191, 255. A
            // single column takes 0, which avoids dividing by zero.
            const auto u = static_cast<std::uint8_t>(pWidth > 1 ? 255 * x / (pWidth - 1) : 0);
            const auto v = static_cast<std::uint8_t>(pHeight > 1 ? 255 * y / (pHeight - 1) : 0);
            // Blue falls from 255 at the top left to 1 at the bottom right (255 - 127 - 127), so
            // it never goes below zero.
            image.set(x, y, Rgba{u, v, static_cast<std::uint8_t>(255 - u / 2 - v / 2), 255});
        }
    return image;
}

}  // namespace ffglhost
