// The preview's window: SDL2 with an OpenGL compatibility-profile context,
// since plugins draw in immediate mode. The plugin draws into the host's
// framebuffer object in this same context; the window shows that picture
// scaled to the window, over a checkerboard where it is transparent, and
// the overlay is drawn over it, never into it.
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
    // for sessions (SessionOptions::mSharedContext); the window owns the
    // context itself, and must outlive what this returns.
    std::unique_ptr<ffglhost::GLContext> sessionContext();
    void makeCurrent();

    // Draws pTexture (the plugin's picture, its top row at the texture's
    // top) over the whole window, and sets up a pixel projection (origin top
    // left) for the overlay. Over the checkerboard the picture is blended by
    // its alpha, as hosts composite what a plugin writes; without it the
    // colour is shown as written, alpha left out.
    void showPicture(unsigned pTexture, bool pOverCheckerboard);
    // Shows what was drawn; leaves the matrices as plugins expect them.
    void swap();

    int width() const;
    int height() const;
    std::uint32_t windowId() const { return SDL_GetWindowID(mWindow); }

    // Where a point of the window (in SDL's window coordinates, as mouse
    // events give them) lies in the picture, from 0 to 1 with the origin at
    // the bottom left, as FreeFrame gives positions; clamped to the picture.
    struct PicturePoint {
        float mX;
        float mY;
    };
    PicturePoint pictureAt(int pWindowX, int pWindowY) const;

private:
    void drawCheckerboard(int pWidth, int pHeight);

    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
    void (*mBindFramebuffer)(unsigned, unsigned) = nullptr;
    void (*mUseProgram)(unsigned) = nullptr;
    void (*mActiveTexture)(unsigned) = nullptr;
};

}  // namespace ffgl_host_tool
