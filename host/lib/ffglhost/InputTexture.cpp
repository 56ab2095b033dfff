/*
 * Puts an image into an OpenGL texture that may be larger than the image, and keeps the record
 * that tells a plugin both sizes. The constructor settles the sizes, allocates and pads the whole
 * texture, then leaves the image itself to upload(), which callers can repeat for later frames of
 * the same size. The object owns the texture name, and a handle of 0 marks one that has been moved
 * from. Both the constructor and upload() leave no texture bound on the active unit.
 */
#include "ffglhost/InputTexture.h"

#include <algorithm>
#include <string>
#include <vector>
#include <utility>

#include "ffglhost/HostError.h"

namespace ffglhost {

std::uint32_t nextPowerOfTwo(std::uint32_t pValue)
{
    // 640 gives 1024, and 512 stays 512. The loop stops at 0x80000000 because one more shift would
    // leave 0 and it would never end.
    std::uint32_t power = 1;
    while (power < pValue && power < 0x80000000u) power <<= 1;
    return power;
}

InputTexture::InputTexture(const Image& pImage, std::uint32_t pHardwareWidth, std::uint32_t pHardwareHeight,
                           Rgba pPadding, RowOrder pRows)
{
    mRecord.Width = pImage.mWidth;
    mRecord.Height = pImage.mHeight;
    mRecord.HardwareWidth = pHardwareWidth == 0 ? pImage.mWidth : pHardwareWidth;
    mRecord.HardwareHeight = pHardwareHeight == 0 ? pImage.mHeight : pHardwareHeight;
    // Checked before a texture name is generated, so this throw leaves nothing to delete. An empty
    // image is refused as well.
    if (mRecord.HardwareWidth < mRecord.Width || mRecord.HardwareHeight < mRecord.Height || pImage.mWidth == 0 ||
        pImage.mHeight == 0)
        throw HostError(ErrorKind::Usage,
                        "a texture of " + std::to_string(mRecord.HardwareWidth) + "x" +
                            std::to_string(mRecord.HardwareHeight) + " cannot hold an image of " +
                            std::to_string(pImage.mWidth) + "x" + std::to_string(pImage.mHeight));

    GLuint name = 0;
    glGenTextures(1, &name);
    mRecord.Handle = name;
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minifying filter reads mipmaps; with only level 0 supplied, the texture would be
    // incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The padding covers the full allocation and upload() then overwrites the image area. For
    // 640x480 in 1024x512, 384 columns on the right and 32 rows above keep the padding colour.
    const Image padding = Image::filled(mRecord.HardwareWidth, mRecord.HardwareHeight, pPadding);
    // Rows are packed without gaps. Under an alignment of 8 left set elsewhere, a row 3 pixels
    // wide (12 bytes) would be read as if it took 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(mRecord.HardwareWidth),
                 static_cast<GLsizei>(mRecord.HardwareHeight), 0, GL_RGBA, GL_UNSIGNED_BYTE, padding.mPixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    upload(pImage, pRows);
}

InputTexture InputTexture::withPowerOfTwoSize(const Image& pImage, Rgba pPadding, RowOrder pRows)
{
    return InputTexture(pImage, nextPowerOfTwo(pImage.mWidth), nextPowerOfTwo(pImage.mHeight), pPadding, pRows);
}

InputTexture::~InputTexture()
{
    // The moved-from object holds 0 here, so the texture is deleted once, by its new owner.
    if (mRecord.Handle == 0) return;
    const GLuint name = mRecord.Handle;
    glDeleteTextures(1, &name);
}

InputTexture::InputTexture(InputTexture&& pOther) noexcept
    : mRecord(std::exchange(pOther.mRecord, {})), mFlipped(std::move(pOther.mFlipped)) {}

void InputTexture::upload(const Image& pImage, RowOrder pRows)
{
    if (pImage.mWidth != mRecord.Width || pImage.mHeight != mRecord.Height)
        throw HostError(ErrorKind::Usage, "an image of " + std::to_string(pImage.mWidth) + "x" +
                                              std::to_string(pImage.mHeight) + " does not fit an input texture made for " +
                                              std::to_string(mRecord.Width) + "x" + std::to_string(mRecord.Height));
    glBindTexture(GL_TEXTURE_2D, mRecord.Handle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Texture rows count from the bottom: the image's top row goes last.
    const std::uint8_t* bottomFirst = pImage.mPixels.data();
    // Images with the bottom row first go to OpenGL straight from their own memory. The others are
    // reversed into mFlipped: with 3 rows, row 0 goes to 2, row 1 stays and row 2 goes to 0. As
    // the size is fixed, later uploads reuse the buffer.
    if (pRows == RowOrder::TopFirst) {
        const std::size_t rowBytes = static_cast<std::size_t>(pImage.mWidth) * 4;
        mFlipped.resize(pImage.mPixels.size());
        for (std::uint32_t row = 0; row < pImage.mHeight; ++row)
            std::copy_n(pImage.mPixels.data() + row * rowBytes, rowBytes,
                        mFlipped.data() + (pImage.mHeight - 1 - row) * rowBytes);
        bottomFirst = mFlipped.data();
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(pImage.mWidth), static_cast<GLsizei>(pImage.mHeight),
                    GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst);
    glBindTexture(GL_TEXTURE_2D, 0);
    // OpenGL keeps an error until it is asked for, so during construction this also reports a
    // failed allocation.
    throwOnHostGLError("uploading an input texture");
}

}  // namespace ffglhost
