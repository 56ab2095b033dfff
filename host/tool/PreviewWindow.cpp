/*
 * Opens an SDL window with an OpenGL compatibility context and shows the plugin's texture in it.
 * The constructor creates window and context and looks up the functions showPicture needs. For
 * each frame, showPicture resets the OpenGL state and draws the picture in pixel coordinates; swap
 * then puts the matrices back to identity and presents the result. sessionContext lends the same
 * context out through a WindowContext, which must not outlive the window. Failures during set-up
 * are thrown as HostError.
 */
#include "PreviewWindow.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdlib>

#include "ffglhost/HostError.h"

namespace ffgl_host_tool {
namespace {

using ffglhost::ErrorKind;
using ffglhost::HostError;

// A function that takes a name and returns a plain function pointer, the form finishCreation is
// given. SDL returns void*, hence the cast.
void (*loadSdlProc(const char* pName))()
{
    return reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress(pName));
}

// The session's view of the window's context: the window owns it.
class WindowContext final : public ffglhost::GLContext {
public:
    WindowContext(SDL_Window* pWindow, SDL_GLContext pContext) : mWindow(pWindow), mContext(pContext)
    {
        // Must come before finishCreation, because looking up OpenGL functions needs a current
        // context.
        makeCurrent();
        finishCreation(loadSdlProc);
    }

    void makeCurrent() override
    {
        if (SDL_GL_MakeCurrent(mWindow, mContext) != 0)
            throw HostError(ErrorKind::Context, std::string("cannot make the preview's context current: ") +
                                                    SDL_GetError());
    }
    void releaseCurrent() override { SDL_GL_MakeCurrent(mWindow, nullptr); }
    // Compares with what SDL holds current on the calling thread, so it stays right when
    // PreviewWindow::makeCurrent did the switching.
    bool isCurrent() const override { return SDL_GL_GetCurrentContext() == mContext; }
    ffglhost::ContextKind kind() const override { return ffglhost::ContextKind::Glx; }

private:
    // Both are borrowed: nothing in this class deletes them.
    SDL_Window* mWindow;
    SDL_GLContext mContext;
};

}  // namespace

PreviewWindow::PreviewWindow(const std::string& pTitle, std::uint32_t pWidth, std::uint32_t pHeight)
{
    // Without a display SDL falls back to drivers that show nothing
    // (offscreen, the console's KMS): a preview nobody sees would run on.
    if (std::getenv("SDL_VIDEODRIVER") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr)
        throw HostError(ErrorKind::Context, "cannot open the preview window: neither DISPLAY nor WAYLAND_DISPLAY "
                                            "is set; run it on a desktop (or under Xvfb), or use ffgl-host render "
                                            "--watch without a display");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw HostError(ErrorKind::Context, std::string("cannot open the preview window: ") + SDL_GetError() +
                                                "; preview needs a display (set DISPLAY), or use "
                                                "ffgl-host render --watch without one");
    // Attributes count only if set before the window is created. The compatibility profile is
    // needed for the glBegin drawing and matrix stacks used below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    mWindow = SDL_CreateWindow(pTitle.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               static_cast<int>(pWidth), static_cast<int>(pHeight),
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (mWindow != nullptr) mContext = SDL_GL_CreateContext(mWindow);
    if (mContext == nullptr) {
        // Copied first, as the clean-up calls below may replace SDL's error text.
        const std::string reason = SDL_GetError();
        // A constructor that throws gets no destructor call, so this branch undoes the window and
        // SDL itself.
        if (mWindow != nullptr) SDL_DestroyWindow(mWindow);
        SDL_Quit();
        throw HostError(ErrorKind::Context, "cannot create the preview window's OpenGL compatibility context: " +
                                                reason + "; check that the display offers GLX (Xvfb +extension GLX)");
    }
    // The swap interval and the function lookups below apply to the current context.
    SDL_GL_MakeCurrent(mWindow, mContext);
    // The host's own frame rate paces the loop, not the display's.
    SDL_GL_SetSwapInterval(0);
    // decltype keeps each cast in step with the type the member is declared with.
    mBindFramebuffer = reinterpret_cast<decltype(mBindFramebuffer)>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    mUseProgram = reinterpret_cast<decltype(mUseProgram)>(SDL_GL_GetProcAddress("glUseProgram"));
    mActiveTexture = reinterpret_cast<decltype(mActiveTexture)>(SDL_GL_GetProcAddress("glActiveTexture"));
    if (mBindFramebuffer == nullptr || mUseProgram == nullptr || mActiveTexture == nullptr)
        throw HostError(ErrorKind::Context, "the preview's OpenGL context lacks glBindFramebuffer, glUseProgram or "
                                            "glActiveTexture (OpenGL 3.0)");
}

PreviewWindow::~PreviewWindow()
{
    // Reverse order of creation: the context goes before its window, and SDL last.
    SDL_GL_DeleteContext(mContext);
    SDL_DestroyWindow(mWindow);
    SDL_Quit();
}

std::unique_ptr<ffglhost::GLContext> PreviewWindow::sessionContext()
{
    // Each call makes a new view of the one context, which also becomes current on the calling
    // thread.
    return std::make_unique<WindowContext>(mWindow, mContext);
}

void PreviewWindow::makeCurrent() { SDL_GL_MakeCurrent(mWindow, mContext); }

int PreviewWindow::width() const
{
    int width = 0, height = 0;
    // Drawable pixels rather than window units, because glViewport and the projection in
    // showPicture count in pixels.
    SDL_GL_GetDrawableSize(mWindow, &width, &height);
    return width;
}

int PreviewWindow::height() const
{
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(mWindow, &width, &height);
    return height;
}

PreviewWindow::PicturePoint PreviewWindow::pictureAt(int pWindowX, int pWindowY) const
{
    // Mouse events count in window coordinates, which a high-density
    // display's drawable outnumbers.
    int width = 0, height = 0;
    SDL_GetWindowSize(mWindow, &width, &height);
    // A window without area gives the picture's centre instead of a division by zero.
    if (width <= 0 || height <= 0) return {0.5f, 0.5f};
    // The half aims at the pixel's centre: in a window 800 wide, x 0 gives 0.000625 and x 799
    // gives 0.999375.
    const float x = (static_cast<float>(pWindowX) + 0.5f) / static_cast<float>(width);
    // Window y grows downwards and picture y upwards, so the top row comes out near 1.
    const float y = 1.0f - (static_cast<float>(pWindowY) + 0.5f) / static_cast<float>(height);
    // A drag can report positions outside the window; they stick to the nearest edge.
    return {std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f)};
}

// Relies on showPicture having set a projection in pixels and switched off the scissor test, which
// would limit the clear.
void PreviewWindow::drawCheckerboard(int pWidth, int pHeight)
{
    constexpr int kSquare = 16;
    glClearColor(0.4f, 0.4f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0.6f, 0.6f, 0.6f);
    glBegin(GL_QUADS);
    // Only the lighter squares are drawn, over the cleared darker grey. Odd rows begin one square
    // in: at top 16, left runs 16, 48, 80. Squares reaching past the edge are clipped.
    for (int top = 0; top < pHeight; top += kSquare)
        for (int left = (top / kSquare) % 2 * kSquare; left < pWidth; left += 2 * kSquare) {
            glVertex2i(left, top);
            glVertex2i(left + kSquare, top);
            glVertex2i(left + kSquare, top + kSquare);
            glVertex2i(left, top + kSquare);
        }
    glEnd();
}

void PreviewWindow::showPicture(unsigned pTexture, bool pOverCheckerboard)
{
    const int width = this->width();
    const int height = this->height();
    // Set up: the window's own framebuffer in pixels, and nothing left on
    // that the plugin may have used (a program, tests, blending).
    mBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is height and top is 0, so vertices are pixels counted from the top left corner.
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    mUseProgram(0);
    // Binding and enabling a texture act on the active unit, which the plugin may have left on
    // another.
    mActiveTexture(GL_TEXTURE0);
    for (const GLenum test : {GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_BLEND})
        glDisable(test);

    // Draw: the checkerboard, then the picture over it.
    if (pOverCheckerboard) {
        drawCheckerboard(width, height);
        glEnable(GL_BLEND);
        // White at alpha 0.25 over the 0.4 grey gives 0.25 + 0.4 * 0.75 = 0.55. Without the
        // checkerboard blending stays off, and the picture's alpha has no effect on what is seen.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBindTexture(GL_TEXTURE_2D, pTexture);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // GL_MODULATE multiplies the texture by the current colour, so the checkerboard's grey would
    // darken the picture.
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    // Texture rows count from the bottom and window y from the top, so t = 1 goes with y = 0.
    glTexCoord2f(0, 1);
    glVertex2i(0, 0);
    glTexCoord2f(1, 1);
    glVertex2i(width, 0);
    glTexCoord2f(1, 0);
    glVertex2i(width, height);
    glTexCoord2f(0, 0);
    glVertex2i(0, height);
    glEnd();

    // Restore what the overlay and the next frame expect.
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
}

// Ends a frame. The matrices are reset here and not in showPicture, which leaves its pixel
// projection in place for what is drawn over the picture.
void PreviewWindow::swap()
{
    // Plugins draw their quad at -1..+1 and may transform it with the
    // fixed-function matrices: they get identities, as from any host.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    SDL_GL_SwapWindow(mWindow);
}

}  // namespace ffgl_host_tool
