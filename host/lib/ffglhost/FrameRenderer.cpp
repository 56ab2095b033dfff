/*
 * Gives a plugin a framebuffer with a colour texture to draw into, and reads the result back as an
 * image. A frame runs through beginFrame, the plugin's processOpenGL and collectPluginErrors;
 * readPixels may follow. Host and plugin share one OpenGL error queue, so it is drained at each
 * handover: what is found there goes to mPluginErrors, while errors after the host's own steps
 * throw. Moving a step across such a point would blame the wrong side.
 */
#include "ffglhost/FrameRenderer.h"

#include <algorithm>
#include <string>

#include "ffglhost/HostError.h"
#include "ffglhost/PluginLibrary.h"

namespace ffglhost {

// mGl refers to the context's own function table, so the context must outlive the renderer. Size
// and context are checked before the first OpenGL call.
FrameRenderer::FrameRenderer(GLContext& pContext, std::uint32_t pWidth, std::uint32_t pHeight)
    : mGl(pContext.gl()), mWidth(pWidth), mHeight(pHeight)
{
    if (pWidth == 0 || pHeight == 0)
        throw HostError(ErrorKind::Usage, "a frame needs a size of at least 1x1, not " + std::to_string(pWidth) +
                                              "x" + std::to_string(pHeight));
    if (!pContext.isCurrent())
        throw HostError(ErrorKind::Usage, "FrameRenderer needs its OpenGL context current; call makeCurrent first");
    // Reports errors queued earlier under their own name, apart from those of the creation below.
    throwOnHostGLError("starting to create the framebuffer");
    glGenTextures(1, &mColour);
    glBindTexture(GL_TEXTURE_2D, mColour);
    // The default minifying filter needs mipmaps; with level 0 alone the texture would be
    // incomplete when the next effect samples it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(pWidth), static_cast<GLsizei>(pHeight), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);

    mGl.GenFramebuffers(1, &mFramebuffer);
    mGl.BindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    mGl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mColour, 0);
    const GLenum status = mGl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    mGl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // The constructor is about to throw and the destructor will not run, so both objects are
        // deleted here.
        mGl.DeleteFramebuffers(1, &mFramebuffer);
        glDeleteTextures(1, &mColour);
        throw HostError(ErrorKind::HostGL, "the host's framebuffer of " + std::to_string(pWidth) + "x" +
                                               std::to_string(pHeight) + " is incomplete (status " +
                                               std::to_string(status) + "): try a smaller --size");
    }
    throwOnHostGLError("creating the framebuffer");
}

FrameRenderer::~FrameRenderer()
{
    mGl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    mGl.DeleteFramebuffers(1, &mFramebuffer);
    glDeleteTextures(1, &mColour);
}

void FrameRenderer::beginFrame()
{
    // The host checks its own steps, so whatever is queued now was left by
    // the plugin's earlier calls.
    mPluginErrors.clear();
    // Without this, the check at the end of beginFrame would throw for errors the host did not
    // cause.
    collectPluginErrors();
    mGl.BindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glViewport(0, 0, static_cast<GLsizei>(mWidth), static_cast<GLsizei>(mHeight));
    // Scales 0..255 to 0..1: 255 gives 1.0 and 51 gives 0.2.
    glClearColor(mClearColour.mR / 255.0f, mClearColour.mG / 255.0f, mClearColour.mB / 255.0f, mClearColour.mA / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    mGl.UseProgram(0);
    mGl.ActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    throwOnHostGLError("setting up the frame");
}

bool FrameRenderer::renderFrame(PluginLibrary& pPlugin, ffgl::Word pHandle,
                                std::span<const InputTexture* const> pInputs)
{
    std::vector<ffgl::TextureStruct> records;
    records.reserve(pInputs.size());
    for (const InputTexture* input : pInputs) records.push_back(input->record());
    // Naming the span's type selects the overload that takes records, which does the drawing.
    return renderFrame(pPlugin, pHandle, std::span<const ffgl::TextureStruct>(records));
}

bool FrameRenderer::renderFrame(PluginLibrary& pPlugin, ffgl::Word pHandle, std::span<const ffgl::TextureStruct> pInputs)
{
    beginFrame();

    // The plugin gets addresses of records it may not change: copies.
    std::vector<ffgl::TextureStruct> records(pInputs.begin(), pInputs.end());
    // The pointers lead into records, which must not grow from here on and must live until
    // processOpenGL returns.
    std::vector<ffgl::TextureStruct*> addresses;
    for (ffgl::TextureStruct& record : records) addresses.push_back(&record);
    ffgl::ProcessOpenGLStruct frame{};
    frame.numInputTextures = static_cast<std::uint32_t>(addresses.size());
    frame.inputTextures = addresses.empty() ? nullptr : addresses.data();
    frame.HostFBO = mFramebuffer;
    // Alignment may only be 1, 2, 4 or 8, so 3 queues the error and changes nothing else. It has
    // to follow beginFrame, which would drain it. If the plugin leaves it queued, it shows up in
    // pluginGLErrors().
    if (mLeaveError) glPixelStorei(GL_UNPACK_ALIGNMENT, 3);  // GL_INVALID_VALUE

    const bool drawn = pPlugin.processOpenGL(pHandle, frame);

    // Adds to what beginFrame found, so the list can hold errors from before and after this call.
    collectPluginErrors();
    return drawn;
}

void FrameRenderer::collectPluginErrors()
{
    // The limit of 64 counts the whole list and ends the loop even if glGetError keeps reporting
    // errors, as it can without a current context.
    for (GLenum error = glGetError(); error != GL_NO_ERROR && mPluginErrors.size() < 64; error = glGetError())
        mPluginErrors.push_back(error);
}

bool FrameRenderer::renderFrame(PluginLibrary& pPlugin, ffgl::Word pHandle, const InputTexture& pInput)
{
    const InputTexture* inputs[] = {&pInput};
    return renderFrame(pPlugin, pHandle, inputs);
}

Image FrameRenderer::readPixels()
{
    Image image = Image::filled(mWidth, mHeight, Rgba{0, 0, 0, 0});
    std::vector<std::uint8_t> bottomUp(image.mPixels.size());
    mGl.BindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    // A plugin may have left another alignment: at 8, rows of 3 pixels would be padded from 12 to
    // 16 bytes and overrun bottomUp.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(mWidth), static_cast<GLsizei>(mHeight), GL_RGBA, GL_UNSIGNED_BYTE,
                 bottomUp.data());
    throwOnHostGLError("reading the frame back");
    // Widened before multiplying, so the byte offsets below are not computed in 32 bits.
    const std::size_t rowBytes = static_cast<std::size_t>(mWidth) * 4;
    // OpenGL returns the bottom row first, and the image wants the top one first. With a height of
    // 3, image row 0 comes from row 2, row 1 from row 1 and row 2 from row 0.
    for (std::uint32_t row = 0; row < mHeight; ++row)
        std::copy_n(bottomUp.data() + (mHeight - 1 - row) * rowBytes, rowBytes, image.mPixels.data() + row * rowBytes);
    return image;
}

}  // namespace ffglhost
