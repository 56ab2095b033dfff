// A Windows host's OpenGL setup: a window of its own with a pixel format, a
// WGL compatibility context current on the calling thread, GLEW loaded for
// it, and a framebuffer object of a given size bound for the plugin to draw
// into (so that drawing does not depend on the window being shown).
#pragma once

#include <windows.h>

#include <GL/glew.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace windows_test {

class WglContext {
public:
    // Throws std::runtime_error naming the step that failed.
    WglContext(int pWidth, int pHeight);
    ~WglContext();
    WglContext(const WglContext&) = delete;
    WglContext& operator=(const WglContext&) = delete;

    // GL_RGBA bytes of the bound framebuffer, bottom row first.
    std::vector<std::uint32_t> readPixels() const;
    void clear(std::uint32_t pRgba) const;

    // Every shader and program name alive in the context; Mesa hands them
    // out from one small counter.
    std::set<GLuint> liveShaderObjects() const;

private:
    int mWidth;
    int mHeight;
    HWND mWindow = nullptr;
    HDC mDevice = nullptr;
    HGLRC mContext = nullptr;
    GLuint mFramebuffer = 0;
    GLuint mColour = 0;
};

// A two-dimensional RGBA texture that holds a pWidth x pHeight image in its
// lower left corner; the rest of the pHardwareWidth x pHardwareHeight
// allocation is filled with pPadding. Nearest filtering, so that every pixel
// of an image-sized output shows exactly one texel.
class InputTexture {
public:
    InputTexture(int pWidth, int pHeight, int pHardwareWidth, int pHardwareHeight,
                 const std::vector<std::uint32_t>& pImage, std::uint32_t pPadding);
    ~InputTexture();
    InputTexture(const InputTexture&) = delete;
    InputTexture& operator=(const InputTexture&) = delete;

    GLuint name() const { return mName; }

private:
    GLuint mName = 0;
};

// Packs bytes in GL_RGBA / GL_UNSIGNED_BYTE memory order.
constexpr std::uint32_t rgba(std::uint32_t pR, std::uint32_t pG, std::uint32_t pB, std::uint32_t pA)
{
    return pR | pG << 8 | pB << 16 | pA << 24;
}

std::string describeRgba(std::uint32_t pRgba);

}  // namespace windows_test
