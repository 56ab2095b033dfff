#include "ffglhost/windows/WglContext.h"

#include <windows.h>

#include <string>

#include "ffglhost/HostError.h"

namespace ffglhost {
namespace {

constexpr const wchar_t* kWindowClass = L"ffglhostContextWindow";

[[noreturn]] void fail(const std::string& pStep)
{
    const DWORD error = GetLastError();
    throw HostError(ErrorKind::Context, "cannot create a WGL context: " + pStep + " failed (Windows error " +
                                            std::to_string(error) +
                                            "); under Wine, DISPLAY must name a running X server");
}

// wglGetProcAddress gives only what OpenGL 1.1 lacks; some drivers answer
// small numbers instead of null for what they do not know, and the 1.1
// functions are opengl32's own exports.
void (*loadWglProc(const char* pName))()
{
    const PROC proc = wglGetProcAddress(pName);
    const auto value = reinterpret_cast<INT_PTR>(proc);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1)
        return reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"opengl32.dll"), pName));
    return reinterpret_cast<void (*)()>(proc);
}

// What the window's device context must offer: RGBA colour of 8 bits a
// channel with OpenGL; the host draws into framebuffer objects only. The
// fields left out are zero, as meant; GCC before 13 warns about them all the
// same in designated initializers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
constexpr PIXELFORMATDESCRIPTOR kPixelFormat = {
    .nSize = sizeof(PIXELFORMATDESCRIPTOR),
    .nVersion = 1,
    .dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER,
    .iPixelType = PFD_TYPE_RGBA,
    .cColorBits = 32,
    .cAlphaBits = 8,
    .cDepthBits = 24,
    .iLayerType = PFD_MAIN_PLANE,
};
#pragma GCC diagnostic pop

}  // namespace

struct WglContext::Handles {
    HWND mWindow = nullptr;
    HDC mDevice = nullptr;
    HGLRC mContext = nullptr;

    ~Handles()
    {
        if (mContext != nullptr) {
            if (wglGetCurrentContext() == mContext) wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(mContext);
        }
        if (mDevice != nullptr) ReleaseDC(mWindow, mDevice);
        if (mWindow != nullptr) DestroyWindow(mWindow);
    }
};

WglContext::WglContext() : mHandles(std::make_unique<Handles>())
{
    WNDCLASSW windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);  // fails harmlessly when already registered

    mHandles->mWindow = CreateWindowExW(0, kWindowClass, L"ffglhost", WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, nullptr,
                                       nullptr, windowClass.hInstance, nullptr);
    if (mHandles->mWindow == nullptr) fail("CreateWindowExW");
    mHandles->mDevice = GetDC(mHandles->mWindow);
    const int chosen = ChoosePixelFormat(mHandles->mDevice, &kPixelFormat);
    if (chosen == 0 || !SetPixelFormat(mHandles->mDevice, chosen, &kPixelFormat)) fail("choosing a pixel format");
    // wglCreateContext gives a compatibility context, which plugins draw in.
    mHandles->mContext = wglCreateContext(mHandles->mDevice);
    if (mHandles->mContext == nullptr) fail("wglCreateContext");
    makeCurrent();
    finishCreation(loadWglProc);
}

WglContext::~WglContext() = default;

void WglContext::makeCurrent()
{
    if (!wglMakeCurrent(mHandles->mDevice, mHandles->mContext))
        throw HostError(ErrorKind::Context, "cannot make the WGL context current (Windows error " +
                                                std::to_string(GetLastError()) + ")");
}

void WglContext::releaseCurrent()
{
    wglMakeCurrent(nullptr, nullptr);
}

bool WglContext::isCurrent() const
{
    return wglGetCurrentContext() == mHandles->mContext;
}

}  // namespace ffglhost
