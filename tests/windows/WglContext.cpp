/*
 * Builds a hidden window with a current WGL context and an offscreen framebuffer, then lets
 * callers clear it, read it back and probe for live GL objects. Setup runs in a fixed order:
 * window, device context, pixel format, GL context, GLEW, framebuffer. Teardown reverses it.
 * Pixels travel as 32-bit values with red in the lowest byte, both into input textures and out of
 * the framebuffer. The GL calls act on whatever context is current, so input textures must be
 * destroyed before the context is.
 */
#include "WglContext.h"

#include <cstdio>
#include <stdexcept>

namespace windows_test {
namespace {

constexpr const char* kWindowClass = "ShadeWeaverGLTestHost";

[[noreturn]] void fail(const std::string& pStep)
{
    throw std::runtime_error("WGL test host: " + pStep + " failed (Windows error " + std::to_string(GetLastError()) +
                             "); is DISPLAY set to a running X server for Wine?");
}

void registerWindowClass()
{
    WNDCLASSA windowClass{};
    // CS_OWNDC gives the window a private device context, so the pixel format set on it stays in
    // force for the GL context.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);  // fails harmlessly when already registered
}

}  // namespace

WglContext::WglContext(int pWidth, int pHeight) : mWidth(pWidth), mHeight(pHeight)
{
    registerWindowClass();
    // The 64 x 64 size is unrelated to mWidth and mHeight, because drawing goes to the framebuffer
    // object.
    mWindow = CreateWindowExA(0, kWindowClass, "ShadeWeaverGL test host", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
    if (mWindow == nullptr) fail("CreateWindowExA");
    mDevice = GetDC(mWindow);

    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cAlphaBits = 8;
    format.cDepthBits = 24;
    const int chosen = ChoosePixelFormat(mDevice, &format);
    if (chosen == 0 || !SetPixelFormat(mDevice, chosen, &format)) fail("choosing a pixel format");
    mContext = wglCreateContext(mDevice);
    if (mContext == nullptr) fail("wglCreateContext");
    if (!wglMakeCurrent(mDevice, mContext)) fail("wglMakeCurrent");
    // GLEW looks up entry points through the current context, so this must follow wglMakeCurrent
    // and precede the framebuffer calls.
    if (glewInit() != GLEW_OK || glGenFramebuffers == nullptr) fail("glewInit in the host");

    glGenTextures(1, &mColour);
    glBindTexture(GL_TEXTURE_2D, mColour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, mWidth, mHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &mFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mColour, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) fail("creating the framebuffer object");
    glViewport(0, 0, mWidth, mHeight);
    // Drains errors left by setup, so a later glGetError reports only what happened afterwards.
    while (glGetError() != GL_NO_ERROR) {
    }
}

WglContext::~WglContext()
{
    if (mContext != nullptr) {
        // GL objects can only be deleted while the context is still current.
        if (mFramebuffer != 0) glDeleteFramebuffers(1, &mFramebuffer);
        glDeleteTextures(1, &mColour);
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(mContext);
    }
    if (mDevice != nullptr) ReleaseDC(mWindow, mDevice);
    if (mWindow != nullptr) DestroyWindow(mWindow);
}

std::vector<std::uint32_t> WglContext::readPixels() const
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(mWidth) * mHeight);
    // Rows must be tightly packed to fit the vector. With an alignment of 8 left set elsewhere, a
    // 3-pixel row of 12 bytes would be padded to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void WglContext::clear(std::uint32_t pRgba) const
{
    glClearColor((pRgba & 0xFF) / 255.0f, (pRgba >> 8 & 0xFF) / 255.0f, (pRgba >> 16 & 0xFF) / 255.0f,
                 (pRgba >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

std::set<GLuint> WglContext::liveShaderObjects() const
{
    std::set<GLuint> live;
    // Shaders and programs share one name space, so a single set holds both without clashes.
    // Querying an unused name returns false and raises no error.
    for (GLuint name = 1; name < 512; ++name)
        if (glIsShader(name) || glIsProgram(name)) live.insert(name);
    return live;
}

InputTexture::InputTexture(int pWidth, int pHeight, int pHardwareWidth, int pHardwareHeight,
                           const std::vector<std::uint32_t>& pImage, std::uint32_t pPadding)
{
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(pHardwareWidth) * pHardwareHeight, pPadding);
    // The two strides differ: with widths 2 and 4, pixel (1, 1) moves from pImage[3] to texels[5].
    for (int y = 0; y < pHeight; ++y)
        for (int x = 0; x < pWidth; ++x) texels[y * pHardwareWidth + x] = pImage[y * pWidth + x];
    glGenTextures(1, &mName);
    glBindTexture(GL_TEXTURE_2D, mName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pHardwareWidth, pHardwareHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

InputTexture::~InputTexture() { glDeleteTextures(1, &mName); }

std::string describeRgba(std::uint32_t pRgba)
{
    // The longest result, "rgba(255, 255, 255, 255)", takes 25 bytes with its terminator.
    char text[32];
    std::snprintf(text, sizeof text, "rgba(%u, %u, %u, %u)", pRgba & 0xFF, pRgba >> 8 & 0xFF, pRgba >> 16 & 0xFF,
                  pRgba >> 24);
    return text;
}

}  // namespace windows_test
