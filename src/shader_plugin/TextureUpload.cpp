/*
 * Creates a 2D texture while the host's unpacking state is set aside. makeTexture holds an
 * UnpackState across the upload: its constructor saves the state and replaces it, and its
 * destructor puts it back on return.
 */
#include "TextureUpload.h"

#include <array>

namespace shader_plugin {
namespace {

// The host's unpacking state, kept while pixels are uploaded packed and
// from client memory.
class UnpackState {
public:
    UnpackState()
    {
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &mBuffer);
        for (std::size_t i = 0; i < kNames.size(); ++i) glGetIntegerv(kNames[i], &mValues[i]);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        for (std::size_t i = 0; i < kNames.size(); ++i) glPixelStorei(kNames[i], kPacked[i]);
    }
    ~UnpackState()
    {
        for (std::size_t i = 0; i < kNames.size(); ++i) glPixelStorei(kNames[i], mValues[i]);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(mBuffer));
    }
    // A copy would restore the saved values a second time, at its own destruction.
    UnpackState(const UnpackState&) = delete;
    UnpackState& operator=(const UnpackState&) = delete;

private:
    // One index serves kNames, kPacked and mValues, so their order must agree.
    static constexpr std::array<GLenum, 4> kNames = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS,
                                                     GL_UNPACK_SKIP_PIXELS};
    // At an alignment of 8, a row of three RGBA byte pixels, 12 bytes, would be read as 16; 1
    // rules out such padding. Row length 0 means the width of the upload.
    static constexpr std::array<GLint, 4> kPacked = {1, 0, 0, 0};
    GLint mBuffer = 0;
    std::array<GLint, 4> mValues = {};
};

}  // namespace

GLuint makeTexture(GLint pFormat, std::uint32_t pWidth, std::uint32_t pHeight, GLenum pType, const void* pPixels)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter needs mipmaps, and only level 0 is given here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Also for an empty one: with a pixel buffer bound, a null pointer is an
    // offset into it.
    const UnpackState packed;
    glTexImage2D(GL_TEXTURE_2D, 0, pFormat, static_cast<GLsizei>(pWidth), static_cast<GLsizei>(pHeight), 0, GL_RGBA,
                 pType, pPixels);
    return texture;
}

}  // namespace shader_plugin
