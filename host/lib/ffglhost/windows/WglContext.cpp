#include "ffglhost/windows/WglContext.h"

#include <windows.h>

#include <string>

#include "ffglhost/HostError.h"

namespace ffglhost {
namespace {

constexpr const wchar_t* kWindowClass = L"ffglhostContextWindow";

[[noreturn]] void fail(const std::string& pStep)
{
    throw HostError(ErrorKind::Context, "cannot create a WGL context: " + pStep + " failed (Windows error " +
                                            std::to_string(GetLastError()) +
                                            "); under Wine, DISPLAY must name a running X server");
}

void registerWindowClass()
{
    WNDCLASSW windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);  // fails harmlessly when already registered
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

}  // namespace

WglContext::WglContext()
{
    registerWindowClass();
    const HWND window = CreateWindowExW(0, kWindowClass, L"ffglhost", WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) fail("CreateWindowExW");
    mWindow = window;
    const HDC device = GetDC(window);
    mDevice = device;

    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cAlphaBits = 8;
    format.cDepthBits = 24;
    format.iLayerType = PFD_MAIN_PLANE;
    const int chosen = ChoosePixelFormat(device, &format);
    if (chosen == 0 || !SetPixelFormat(device, chosen, &format)) {
        destroy();
        fail("choosing a pixel format");
    }
    // wglCreateContext gives a compatibility context, which plugins draw in.
    mContext = wglCreateContext(device);
    if (mContext == nullptr) {
        destroy();
        fail("wglCreateContext");
    }
    try {
        makeCurrent();
        finishCreation(loadWglProc);
    } catch (...) {
        destroy();
        throw;
    }
}

WglContext::~WglContext()
{
    destroy();
}

void WglContext::destroy()
{
    if (mContext != nullptr) {
        if (isCurrent()) wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(static_cast<HGLRC>(mContext));
        mContext = nullptr;
    }
    if (mDevice != nullptr) ReleaseDC(static_cast<HWND>(mWindow), static_cast<HDC>(mDevice));
    if (mWindow != nullptr) DestroyWindow(static_cast<HWND>(mWindow));
    mDevice = nullptr;
    mWindow = nullptr;
}

void WglContext::makeCurrent()
{
    if (!wglMakeCurrent(static_cast<HDC>(mDevice), static_cast<HGLRC>(mContext)))
        throw HostError(ErrorKind::Context, "cannot make the WGL context current (Windows error " +
                                                std::to_string(GetLastError()) + ")");
}

void WglContext::releaseCurrent()
{
    wglMakeCurrent(nullptr, nullptr);
}

bool WglContext::isCurrent() const
{
    return mContext != nullptr && wglGetCurrentContext() == static_cast<HGLRC>(mContext);
}

}  // namespace ffglhost
