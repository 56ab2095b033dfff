// One input image as a GL_TEXTURE_2D, with the texture record that
// describes it to the plugin. Needs the OpenGL context current for
// construction, upload and destruction.
//
// Orientation: the image's top row goes to the top of the image area in the
// texture (t = Height / HardwareHeight), as a host showing the texture on a
// screen needs; the image area starts at texel (0, 0) and any extra hardware
// texels lie to its right and above it.
#pragma once

#include <cstdint>
#include <vector>

#include "ffgl/FreeFrame.h"
#include "ffglhost/GLFunctions.h"
#include "ffglhost/Image.h"

namespace ffglhost {

// The smallest power of two that is at least pValue (1 for 0).
std::uint32_t nextPowerOfTwo(std::uint32_t pValue);

class InputTexture {
public:
    // Allocates pHardwareWidth x pHardwareHeight texels (0 means the image's
    // own size; smaller than the image is a HostError of kind Usage), fills
    // the extra texels with pPadding and uploads pImage, whose rows lie in
    // memory as pRows says. Linear filtering, clamped to the edge, as hosts
    // commonly set.
    InputTexture(const Image& pImage, std::uint32_t pHardwareWidth = 0, std::uint32_t pHardwareHeight = 0,
                 Rgba pPadding = Rgba{0, 0, 0, 0}, RowOrder pRows = RowOrder::TopFirst);
    // The next power-of-two size in each direction, as many hosts allocate.
    static InputTexture withPowerOfTwoSize(const Image& pImage, Rgba pPadding = Rgba{0, 0, 0, 0},
                                           RowOrder pRows = RowOrder::TopFirst);
    ~InputTexture();

    InputTexture(InputTexture&& pOther) noexcept;
    InputTexture& operator=(InputTexture&&) = delete;
    InputTexture(const InputTexture&) = delete;
    InputTexture& operator=(const InputTexture&) = delete;

    // Replaces the image; it must have the size given at construction.
    void upload(const Image& pImage, RowOrder pRows = RowOrder::TopFirst);

    // Width/Height = the image, HardwareWidth/Height = the allocation,
    // Handle = the texture's name.
    const ffgl::TextureStruct& record() const { return mRecord; }
    GLuint name() const { return mRecord.Handle; }

private:
    ffgl::TextureStruct mRecord{};
    std::vector<std::uint8_t> mFlipped;  // kept between uploads of images whose top row comes first
};

}  // namespace ffglhost
