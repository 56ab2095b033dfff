// The preview's window: SDL2 with an OpenGL compatibility-profile context,
// since plugins draw in immediate mode. The plugin draws into the host's
// framebuffer object in this same context; the window shows that picture
// scaled to the window, and the overlay is drawn over it, never into it.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ffglhost/GLContext.h"

namespace ffgl_host_tool {

class PreviewWindow {
public:
    // Throws HostError (Context) when there is no display or no context.
    PreviewWindow(const std::string& pTitle, std::uint32_t pWidth, std::uint32_t pHeight);
    ~PreviewWindow();

    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;

    // This window's context as a GLContext, for the host's own drawing and
    // for sessions (SessionOptions::sharedContext); the window owns the
    // context itself, and must outlive what this returns.
    std::unique_ptr<ffglhost::GLContext> sessionContext();
    void makeCurrent();

    // Copies pFramebuffer (pWidth x pHeight) to the whole window and sets up
    // a pixel projection (origin top left) for the overlay.
    void showFramebuffer(unsigned pFramebuffer, std::uint32_t pWidth, std::uint32_t pHeight);
    // Shows what was drawn; leaves the matrices as plugins expect them.
    void swap();

    int width() const;
    int height() const;
    std::uint32_t windowId() const { return SDL_GetWindowID(mWindow); }

private:
    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
    void (*mBlitFramebuffer)(int, int, int, int, int, int, int, int, unsigned, unsigned) = nullptr;
    void (*mBindFramebuffer)(unsigned, unsigned) = nullptr;
};

}  // namespace ffgl_host_tool
