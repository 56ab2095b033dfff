// The helper's context on Windows: WGL needs a window's device context, so
// the helper makes a window of its own that is never shown.
#include <windows.h>

#include "../HelperSystem.h"

namespace shader_check {

bool createHeadlessContext()
{
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ShadeWeaverShaderCheck";
    if (RegisterClassA(&windowClass) == 0) return false;
    const HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, nullptr,
                                        nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) return false;
    const HDC device = GetDC(window);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.iLayerType = PFD_MAIN_PLANE;
    const int chosen = ChoosePixelFormat(device, &format);
    if (chosen == 0 || !SetPixelFormat(device, chosen, &format)) return false;
    // wglCreateContext gives a compatibility context, which the plugin's
    // shaders are written for.
    const HGLRC context = wglCreateContext(device);
    return context != nullptr && wglMakeCurrent(device, context);
}

void* lookUpGLProc(const char* pName)
{
    // wglGetProcAddress gives only what OpenGL 1.1 lacks; some drivers answer
    // small numbers instead of null for what they do not know.
    const PROC proc = wglGetProcAddress(pName);
    const auto value = reinterpret_cast<INT_PTR>(proc);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1)
        return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("opengl32.dll"), pName));
    return reinterpret_cast<void*>(proc);
}

}  // namespace shader_check
