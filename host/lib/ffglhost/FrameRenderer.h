// The host's side of a frame: its own framebuffer object and viewport, the
// code 17 call with the process-OpenGL and texture records, and the read
// back of what the plugin drew. Needs the OpenGL context current for every
// call, construction and destruction included.
//
// Read-back images have their top row first, the framebuffer's top; with
// InputTexture's orientation a pass-through plugin gives back its input
// unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ffgl/FreeFrame.h"
#include "ffglhost/GLContext.h"
#include "ffglhost/Image.h"
#include "ffglhost/InputTexture.h"

namespace ffglhost {

class PluginLibrary;

class FrameRenderer {
public:
    // A framebuffer object of pWidth x pHeight with an RGBA8 colour texture.
    // Throws HostError (HostGL) when it is incomplete.
    FrameRenderer(GLContext& pContext, std::uint32_t pWidth, std::uint32_t pHeight);
    ~FrameRenderer();

    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // What each frame is cleared to before the plugin draws; transparent
    // black by default. A distinctive colour shows where nothing was drawn.
    void setClearColour(Rgba pColour) { mClearColour = pColour; }

    // Leaves GL_INVALID_VALUE queued before every code 17 of renderFrame, as
    // some hosts' own framebuffer code does; a plugin should not blame its
    // effect for it.
    void leaveErrorBeforeFrames(bool pLeave) { mLeaveError = pLeave; }

    // Binds the framebuffer, sets the viewport to all of it and clears it,
    // leaving unit 0 active with no texture bound and no program in use, as
    // a host leaves the state for its plugins. OpenGL errors already queued
    // are moved to pluginGLErrors(). To see how a plugin treats errors queued
    // before code 17, call this, queue them, then call processOpenGL.
    void beginFrame();

    // beginFrame, then code 17 with one record per input (none for a source)
    // and the framebuffer's name in HostFBO. Returns true for FF_SUCCESS.
    // OpenGL errors that the plugin leaves queued are collected in
    // pluginGLErrors(), not blamed on the host.
    bool renderFrame(PluginLibrary& pPlugin, ffgl::Word pHandle, std::span<const InputTexture* const> pInputs);
    bool renderFrame(PluginLibrary& pPlugin, ffgl::Word pHandle, const InputTexture& pInput);
    // The same with the inputs' records as they are: another framebuffer's
    // outputTexture(), as a chain of effects passes them on.
    bool renderFrame(PluginLibrary& pPlugin, ffgl::Word pHandle, std::span<const ffgl::TextureStruct> pInputs);

    // Waits for the drawing and reads the whole framebuffer.
    Image readPixels();

    std::uint32_t width() const { return mWidth; }
    std::uint32_t height() const { return mHeight; }
    ffgl::ViewportStruct viewport() const { return {0, 0, mWidth, mHeight}; }
    GLuint framebuffer() const { return mFramebuffer; }
    // The framebuffer's colour texture as a plugin's input, for chaining
    // effects: the frame's top row is at the top of the texture, as
    // InputTexture places an image's, and it is filtered and clamped alike.
    ffgl::TextureStruct outputTexture() const { return {mWidth, mHeight, mWidth, mHeight, mColour}; }

    // Error codes left by the plugin: found queued when the last frame
    // began and after its code 17.
    const std::vector<GLenum>& pluginGLErrors() const { return mPluginErrors; }

private:
    void collectPluginErrors();

    const GLFunctions& mGl;
    std::uint32_t mWidth;
    std::uint32_t mHeight;
    GLuint mFramebuffer = 0;
    GLuint mColour = 0;
    Rgba mClearColour{0, 0, 0, 0};
    bool mLeaveError = false;
    std::vector<GLenum> mPluginErrors;
};

}  // namespace ffglhost
