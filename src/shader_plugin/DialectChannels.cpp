/*
 * Feeds a shader's four texture channels: channel 0 is the host's input, channels 1 to 3 are still
 * images. prepare() looks up the uniforms and makes the GL objects for one program. In each frame
 * inputTexture() comes before bind(), because it records the input size that bind() sends;
 * unbind() follows the draw. The caller puts the texture that inputTexture() returns on unit 0,
 * since bind() sets only a sampler there.
 */
#include "shader_plugin/DialectChannels.h"

#include "TextureUpload.h"

namespace shader_plugin {
namespace {

constexpr const char* kChannelNames[4] = {"iChannel0", "iChannel1", "iChannel2", "iChannel3"};

// The site's defaults for a texture: linear with mipmaps, repeated.
GLuint uploadImage(const DecodedImage& pImage)
{
    const GLuint texture = makeTexture(GL_RGBA8, pImage.mWidth, pImage.mHeight, GL_UNSIGNED_BYTE, pImage.mPixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // The minifying filter reads mipmaps, so without this chain the texture would be incomplete
    // and not sample as the image.
    glGenerateMipmap(GL_TEXTURE_2D);
    return texture;
}

}  // namespace

DialectChannels::~DialectChannels()
{
    // Several channels may hold the one mTransparent texture, so the loop passes over it and it is
    // deleted once, below.
    for (GLuint texture : {mTextures[1], mTextures[2], mTextures[3], mCopy})
        if (texture != 0 && texture != mTransparent) glDeleteTextures(1, &texture);
    if (mTransparent != 0) glDeleteTextures(1, &mTransparent);
    if (mInputSampler != 0) glDeleteSamplers(1, &mInputSampler);
    for (GLuint framebuffer : {mReadFramebuffer, mDrawFramebuffer})
        if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
}

bool DialectChannels::prepare(GLuint pProgram, const std::array<DecodedImage, 3>& pImages, std::string& pFault)
{
    if (!GLEW_VERSION_3_3 && !(GLEW_ARB_sampler_objects && GLEW_ARB_framebuffer_object)) {
        pFault = "this OpenGL context has no sampler or framebuffer objects (OpenGL 3.3), which a Shadertoy or "
                 "glslViewer shader's channels need";
        return false;
    }
    mSamplers[0] = glGetUniformLocation(pProgram, kChannelNames[0]);
    // The older name counts only when iChannel0 is not an active uniform; a location of -1 marks a
    // name the program does not use.
    if (mSamplers[0] < 0) mSamplers[0] = glGetUniformLocation(pProgram, "u_tex0");
    for (int channel = 1; channel < 4; ++channel) mSamplers[channel] = glGetUniformLocation(pProgram, kChannelNames[channel]);
    mChannelResolution = glGetUniformLocation(pProgram, "iChannelResolution");
    mChannelTime = glGetUniformLocation(pProgram, "iChannelTime");
    mTex0Resolution = glGetUniformLocation(pProgram, "u_tex0Resolution");
    mUniformNames = {"iChannelResolution", "iChannelTime", "u_tex0Resolution"};

    GLint previousProgram = 0;
    GLint previousTexture = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    // glUniform1i writes to the current program, so pProgram is current just for this loop. The
    // values stay with the program, which is why bind() does not send them again.
    glUseProgram(pProgram);
    for (int channel = 0; channel < 4; ++channel)
        if (mSamplers[channel] >= 0) glUniform1i(mSamplers[channel], channel);
    glUseProgram(static_cast<GLuint>(previousProgram));

    const std::uint8_t clear[4] = {0, 0, 0, 0};
    for (int channel = 1; channel < 4; ++channel) {
        // An unsampled channel gets no texture: its entry is left alone, and bind() and unbind()
        // skip entries that are 0.
        if (mSamplers[channel] < 0) continue;
        const DecodedImage& image = pImages[static_cast<std::size_t>(channel - 1)];
        if (image.mPixels.empty()) {
            // One clear texel serves every sampled channel without an image. No size is recorded
            // for such a channel.
            if (mTransparent == 0) mTransparent = makeTexture(GL_RGBA8, 1, 1, GL_UNSIGNED_BYTE, clear);
            mTextures[channel] = mTransparent;
            continue;
        }
        mTextures[channel] = uploadImage(image);
        mSizes[channel][0] = image.mWidth;
        mSizes[channel][1] = image.mHeight;
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    if (readsInput()) {
        glGenSamplers(1, &mInputSampler);
        // A sampler object overrides the texture's own parameters, so the host's texture is
        // filtered and clamped without being changed. GL_LINEAR needs no mipmaps, which the copy
        // lacks.
        glSamplerParameteri(mInputSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(mInputSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(mInputSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(mInputSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &mReadFramebuffer);
        glGenFramebuffers(1, &mDrawFramebuffer);
    }
    return true;
}

// Returns a texture whose image fills the whole 0 to 1 range. A 640x480 image in a 1024x512
// texture would end at 0.625 and 0.9375, so that corner is copied into a 640x480 texture. The
// host's own handle comes back when the sizes agree, a side is zero or the shader does not read
// the input. The copy stays owned by this object.
GLuint DialectChannels::inputTexture(const ffgl::TextureStruct& pInput)
{
    mSizes[0][0] = pInput.Width;
    mSizes[0][1] = pInput.Height;
    if (!readsInput() || (pInput.Width == pInput.HardwareWidth && pInput.Height == pInput.HardwareHeight) ||
        pInput.Width == 0 || pInput.Height == 0)
        return pInput.Handle;

    GLint read = 0;
    GLint draw = 0;
    GLint texture = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // The copy is remade only when the image size changes; otherwise it is still attached to
    // mDrawFramebuffer from an earlier frame.
    if (mCopy == 0 || mCopySize[0] != pInput.Width || mCopySize[1] != pInput.Height) {
        if (mCopy != 0) glDeleteTextures(1, &mCopy);
        mCopy = makeTexture(GL_RGBA8, pInput.Width, pInput.Height, GL_UNSIGNED_BYTE, nullptr);
        mCopySize[0] = pInput.Width;
        mCopySize[1] = pInput.Height;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mDrawFramebuffer);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mCopy, 0);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mDrawFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mReadFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pInput.Handle, 0);
    // A blit is scissored like a draw.
    glDisable(GL_SCISSOR_TEST);
    const auto width = static_cast<GLint>(pInput.Width);
    const auto height = static_cast<GLint>(pInput.Height);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Attached, the host's texture would live on in our framebuffer after
    // the host deletes it.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    if (scissor == GL_TRUE) glEnable(GL_SCISSOR_TEST);
    // Read and draw bindings can differ in the host, so each is put back by itself.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    return mCopy;
}

// The program must be current, as the uniforms go to whichever one is. A null pInput clears the
// size left from an earlier frame.
void DialectChannels::bind(const ffgl::TextureStruct* pInput, float pTime)
{
    if (pInput == nullptr) mSizes[0][0] = mSizes[0][1] = 0;
    if (mInputSampler != 0) glBindSampler(0, mInputSampler);
    for (int channel = 1; channel < 4; ++channel) {
        if (mTextures[channel] == 0) continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(channel));
        glBindTexture(GL_TEXTURE_2D, mTextures[channel]);
    }
    glActiveTexture(GL_TEXTURE0);
    if (mChannelResolution >= 0) {
        // Three floats per channel, so channel 2 starts at index 6. A 256x128 image gives 256,
        // 128, 1; a channel without a width gets 0 as its third value.
        GLfloat sizes[12] = {};
        for (int channel = 0; channel < 4; ++channel) {
            sizes[channel * 3] = static_cast<GLfloat>(mSizes[channel][0]);
            sizes[channel * 3 + 1] = static_cast<GLfloat>(mSizes[channel][1]);
            sizes[channel * 3 + 2] = mSizes[channel][0] > 0 ? 1.0f : 0.0f;
        }
        glUniform3fv(mChannelResolution, 4, sizes);
    }
    if (mChannelTime >= 0) {
        // Images stand still.
        const GLfloat times[4] = {pTime, 0.0f, 0.0f, 0.0f};
        glUniform1fv(mChannelTime, 4, times);
    }
    if (mTex0Resolution >= 0)
        glUniform2f(mTex0Resolution, static_cast<GLfloat>(mSizes[0][0]), static_cast<GLfloat>(mSizes[0][1]));
}

// Undoes bind() on the same units and leaves unit 0 active. Its texture is not touched, but the
// sampler must go, or it would override the parameters of whatever is drawn from unit 0 next.
void DialectChannels::unbind()
{
    for (int channel = 1; channel < 4; ++channel) {
        if (mTextures[channel] == 0) continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(channel));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    if (mInputSampler != 0) glBindSampler(0, 0);
}

}  // namespace shader_plugin
