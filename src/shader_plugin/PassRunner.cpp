/*
 * Draws an effect of several passes, into textures of its own or into the host's framebuffer. A
 * successful prepare must come before draw: it looks up the uniforms, uploads the images that
 * never change and gives each image the texture unit of its index. Each draw saves the host's
 * state, runs the passes in the order of the plan, copies a last pass's buffer to the host and
 * puts the state back. Buffers get their textures when a pass first draws into them and again when
 * its size changes. A doubled buffer swaps its two textures after each pass into it, so a pass can
 * read its earlier picture.
 */
#include "shader_plugin/PassRunner.h"

#include <algorithm>

#include "TextureUpload.h"
#include "ffgl/FrameQuad.h"

namespace shader_plugin {
namespace {

// The capabilities that would change what a pass draws into its own
// buffer: they are off there, and the host's again for its framebuffer.
constexpr GLenum kCapabilities[] = {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE};

// What a frame changes of the host's state, as it was when the frame began.
struct HostState {
    GLint mDrawFramebuffer = 0;
    GLint mReadFramebuffer = 0;
    GLint mViewport[4] = {};
    GLint mActiveTexture = GL_TEXTURE0;
    GLint mProgram = 0;
    GLboolean mColourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    // Kept because makeBuffer sets its own clear colour.
    GLfloat mClearColour[4] = {};
    GLboolean mEnabled[std::size(kCapabilities)] = {};
    // GL_TEXTURE_2D of each unit the frame uses: the runner's own storage,
    // sized once, so that a frame allocates nothing.
    std::vector<GLint>& mTextures;

    explicit HostState(std::vector<GLint>& pTextures) : mTextures(pTextures) {}

    void save(std::size_t pUnits)
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &mDrawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &mReadFramebuffer);
        glGetIntegerv(GL_VIEWPORT, mViewport);
        // Must be read before the loop below, which selects one unit after another.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &mActiveTexture);
        glGetIntegerv(GL_CURRENT_PROGRAM, &mProgram);
        glGetBooleanv(GL_COLOR_WRITEMASK, mColourMask);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, mClearColour);
        for (std::size_t i = 0; i < std::size(kCapabilities); ++i) mEnabled[i] = glIsEnabled(kCapabilities[i]);
        mTextures.resize(pUnits);
        for (std::size_t unit = 0; unit < pUnits; ++unit) {
            // The 2D binding belongs to the active unit, so each unit has to be selected before it
            // is asked.
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &mTextures[unit]);
        }
    }

    // For drawing into a buffer of the plugin's own.
    void leaveForBuffers() const
    {
        // Clearing obeys the scissor test and the colour mask just as drawing does, so this must
        // also come before makeBuffer clears a new texture.
        for (GLenum capability : kCapabilities) glDisable(capability);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    // The host's framebuffer, viewport and capabilities, for its pass.
    void returnForHost() const
    {
        // Drawing and reading are bound separately, since a host may have a different framebuffer
        // for each. Program and textures are left alone here: the pass about to draw still needs
        // the plugin's.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(mDrawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(mReadFramebuffer));
        glViewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
        for (std::size_t i = 0; i < std::size(kCapabilities); ++i)
            mEnabled[i] ? glEnable(kCapabilities[i]) : glDisable(kCapabilities[i]);
        glColorMask(mColourMask[0], mColourMask[1], mColourMask[2], mColourMask[3]);
    }

    // pReturned: the frame ended drawing into the host's framebuffer, whose
    // bindings, viewport and capabilities are the host's already.
    void restore(bool pReturned) const
    {
        if (!pReturned) returnForHost();
        glClearColor(mClearColour[0], mClearColour[1], mClearColour[2], mClearColour[3]);
        // mTextures has the length given to save, so the units put back are the ones that were
        // read.
        for (std::size_t unit = 0; unit < mTextures.size(); ++unit) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(mTextures[unit]));
        }
        // Has to follow the loop, which leaves the last unit active.
        glActiveTexture(static_cast<GLenum>(mActiveTexture));
        glUseProgram(static_cast<GLuint>(mProgram));
    }
};

void quad() { ffgl::drawFrameQuad(GL_QUADS, 1.0, 1.0); }

// Returns 0 on failure. The compile results are not asked for, because a shader that didn't
// compile makes the link fail too. The sampler "image" is never set and so keeps its initial value
// 0, which is why copyToHost binds the buffer on unit 0.
GLuint compileCopyProgram()
{
    const char* const vertex =
        "#version 120\nvoid main() { gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0); gl_TexCoord[0] = gl_MultiTexCoord0; }\n";
    const char* const fragment =
        "#version 120\nuniform sampler2D image;\nvoid main() { gl_FragColor = texture2D(image, gl_TexCoord[0].st); }\n";
    const GLuint program = glCreateProgram();
    for (const auto& [type, text] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Freed with the program.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// These entry points are pointers, and calling one that is null would crash, so prepare asks here
// before its first framebuffer call.
bool framebuffersPresent()
{
    return glGenFramebuffers != nullptr && glBindFramebuffer != nullptr && glFramebufferTexture2D != nullptr &&
           glCheckFramebufferStatus != nullptr && glDeleteFramebuffers != nullptr && glUniform2f != nullptr;
}

}  // namespace

// The context that made these objects must be current. Names of 0 are skipped, so a runner whose
// prepare stopped halfway can be destroyed as well. Textures that came from the host are never
// stored in mOwnTexture, so they are not deleted here.
PassRunner::~PassRunner()
{
    for (Buffer& buffer : mBuffers)
        for (GLuint& texture : buffer.mTextures)
            if (texture != 0) glDeleteTextures(1, &texture);
    for (Image& image : mImages)
        if (image.mOwnTexture != 0) glDeleteTextures(1, &image.mOwnTexture);
    if (mTransparent != 0) glDeleteTextures(1, &mTransparent);
    if (mFramebuffer != 0) glDeleteFramebuffers(1, &mFramebuffer);
    if (mCopyProgram != 0) glDeleteProgram(mCopyProgram);
}

// pProgram must be linked already, since its uniform locations are asked for. Call this once per
// runner: it makes new GL objects without freeing earlier ones and appends to mUniformNames. Each
// return of false comes with a text in pFault.
bool PassRunner::prepare(GLuint pProgram, const isf::RunPlan& pPlan, const std::vector<DecodedImage>& pImported,
                         std::string& pFault)
{
    if (!framebuffersPresent()) {
        pFault = "This effect draws in several passes or samples several images, which needs OpenGL 3.0's framebuffer "
                 "objects; the host's context has none.";
        return false;
    }
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    // Every image in the plan takes a unit of its own, even one the shader turns out not to use:
    // 17 images fail on a context with 16 units.
    if (pPlan.mImages.size() > static_cast<std::size_t>(units)) {
        pFault = "This effect samples " + std::to_string(pPlan.mImages.size()) + " images, more than the " +
                 std::to_string(units) + " texture units of the host's context.";
        return false;
    }
    mPlan = pPlan;
    mImages.resize(mPlan.mImages.size());
    mBuffers.resize(mPlan.mBuffers.size());
    // Gives the storage its full length now, so that the resize in HostState::save has nothing to
    // allocate during a frame.
    mHostTextures.resize(mImages.size());
    glGenFramebuffers(1, &mFramebuffer);
    const std::uint8_t clear[4] = {0, 0, 0, 0};
    // Making textures changes the binding of the active unit, so the host's is noted here and put
    // back after the loop.
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    mTransparent = makeTexture(GL_RGBA8, 1, 1, GL_UNSIGNED_BYTE, clear);

    GLint previousProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    // glUniform calls write to the current program, so the effect's has to be in use until the
    // loop is done.
    glUseProgram(pProgram);
    for (std::size_t i = 0; i < mImages.size(); ++i) {
        const isf::ImageSource& source = mPlan.mImages[i];
        Image& image = mImages[i];
        // A location is -1 when the linked program doesn't use the uniform; that is why each one
        // is tested for 0 or more before it is set.
        image.mSampler = glGetUniformLocation(pProgram, source.mName.c_str());
        // An image named "tex" has the uniforms _tex_imgSize, _tex_imgExtent and _tex_imgRect
        // beside its sampler.
        image.mSize = glGetUniformLocation(pProgram, ("_" + source.mName + "_imgSize").c_str());
        image.mExtent = glGetUniformLocation(pProgram, ("_" + source.mName + "_imgExtent").c_str());
        image.mRect = glGetUniformLocation(pProgram, ("_" + source.mName + "_imgRect").c_str());
        for (const std::string& name : {source.mName, "_" + source.mName + "_imgSize", "_" + source.mName + "_imgExtent",
                                        "_" + source.mName + "_imgRect"})
            mUniformNames.push_back(name);
        // Sampler i reads unit i for good, because a program keeps its uniform values. bindImages
        // relies on the same numbering.
        if (image.mSampler >= 0) glUniform1i(image.mSampler, static_cast<GLint>(i));
        switch (source.mOrigin) {
        case isf::ImageOrigin::Imported: {
            const DecodedImage& decoded = pImported[source.mIndex];
            image.mOwnTexture =
                makeTexture(GL_RGBA8, decoded.mWidth, decoded.mHeight, GL_UNSIGNED_BYTE, decoded.mPixels.data());
            image.mWidth = decoded.mWidth;
            image.mHeight = decoded.mHeight;
            break;
        }
        case isf::ImageOrigin::Audio: {
            // Silence: a wave at its middle, a spectrum at nothing.
            const std::vector<std::uint8_t> silence(std::size_t{source.mSamples} * 4, source.mSpectrum ? 0 : 128);
            image.mOwnTexture = makeTexture(GL_RGBA8, source.mSamples, 1, GL_UNSIGNED_BYTE, silence.data());
            image.mWidth = source.mSamples;
            break;
        }
        case isf::ImageOrigin::Buffer: {
            // No texture is made yet, since the size of a buffer is known only when draw is given
            // the pass sizes.
            Buffer& buffer = mBuffers[source.mIndex];
            buffer.mFloat = mPlan.mBuffers[source.mIndex].mFloat;
            // A second texture only where a pass may read what it draws over.
            buffer.mDoubled = mPlan.mBuffers[source.mIndex].mSampled && image.mSampler >= 0;
            break;
        }
        case isf::ImageOrigin::HostInput: break;
        }
        // The size of these images never changes, so their uniforms are set once here and
        // bindImages passes over them. The extent is 1 by 1 because the picture fills its whole
        // texture.
        const bool fixedSize = source.mOrigin == isf::ImageOrigin::Imported || source.mOrigin == isf::ImageOrigin::Audio;
        if (fixedSize && image.mSize >= 0)
            glUniform2f(image.mSize, static_cast<float>(image.mWidth), static_cast<float>(image.mHeight));
        if (fixedSize && image.mExtent >= 0) glUniform2f(image.mExtent, 1.0f, 1.0f);
        if (fixedSize && image.mRect >= 0)
            glUniform4f(image.mRect, 0.0f, 0.0f, static_cast<float>(image.mWidth), static_cast<float>(image.mHeight));
    }
    mPassIndex = glGetUniformLocation(pProgram, "PASSINDEX");
    mRenderSize = glGetUniformLocation(pProgram, "RENDERSIZE");
    mUniformNames.push_back("PASSINDEX");
    mUniformNames.push_back("RENDERSIZE");
    glUseProgram(static_cast<GLuint>(previousProgram));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));

    // The copy program is needed only when the last pass ends in a buffer. The plan must have at
    // least one pass, because back() on an empty list is undefined.
    const bool anyLastTarget = mPlan.mPasses.back().mBuffer.has_value();
    if (anyLastTarget) {
        mCopyProgram = compileCopyProgram();
        if (mCopyProgram == 0) {
            pFault = "The program that shows the last pass's buffer did not link in the host's context.";
            return false;
        }
    }
    return true;
}

// Expects the runner's framebuffer to be bound for drawing and the host's capabilities to be off,
// as draw arranges; otherwise the attaching and clearing would hit the host's framebuffer. Returns
// false when the driver can't draw into the new texture.
bool PassRunner::makeBuffer(Buffer& pBuffer, PassSize pSize)
{
    // A change of size discards what the buffer held, including a picture kept from earlier
    // frames.
    for (GLuint& texture : pBuffer.mTextures)
        if (texture != 0) {
            glDeleteTextures(1, &texture);
            texture = 0;
        }
    const GLint format = pBuffer.mFloat ? GL_RGBA32F : GL_RGBA8;
    const GLenum type = pBuffer.mFloat ? GL_FLOAT : GL_UNSIGNED_BYTE;
    pBuffer.mWidth = pSize[0];
    pBuffer.mHeight = pSize[1];
    pBuffer.mFront = 0;
    // Made on unit 0, whose binding is put back for the passes that sample
    // it.
    glActiveTexture(GL_TEXTURE0);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // Transparent black, as a buffer starts.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Both textures of a doubled buffer are cleared: the first pass draws into texture 1 while it
    // may sample texture 0, which nothing has drawn yet.
    for (int i = 0; i < (pBuffer.mDoubled ? 2 : 1); ++i) {
        pBuffer.mTextures[i] = makeTexture(format, pSize[0], pSize[1], type, nullptr);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pBuffer.mTextures[i], 0);
        if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return true;
}

// Gives the texture to bind for a host input, and sets the image's size and pExtent to match.
GLuint PassRunner::hostTexture(const ffgl::ProcessOpenGLStruct& pRecord, std::size_t pIndex, Image& pImage,
                               std::array<float, 2>& pExtent) const
{
    const ffgl::TextureStruct* texture =
        pIndex < pRecord.numInputTextures && pRecord.inputTextures != nullptr ? pRecord.inputTextures[pIndex] : nullptr;
    // A missing or empty input is replaced by the 1 by 1 transparent texture, which also keeps the
    // divisions below from dividing by zero.
    if (texture == nullptr || texture->HardwareWidth == 0 || texture->HardwareHeight == 0 || texture->Width == 0 ||
        texture->Height == 0) {
        pImage.mWidth = 1;
        pImage.mHeight = 1;
        pExtent = {1.0f, 1.0f};
        return mTransparent;
    }
    pImage.mWidth = texture->Width;
    pImage.mHeight = texture->Height;
    // The picture may fill only a part of its texture: a width of 1920 in a hardware width of 2048
    // gives an extent of 0.9375.
    pExtent = {static_cast<float>(texture->Width) / static_cast<float>(texture->HardwareWidth),
               static_cast<float>(texture->Height) / static_cast<float>(texture->HardwareHeight)};
    return texture->Handle;
}

// Runs before every pass with the effect's program current, because the glUniform calls here go to
// that program.
void PassRunner::bindImages(const ffgl::ProcessOpenGLStruct& pRecord, std::size_t pPass)
{
    const std::optional<std::size_t> target = mPlan.mPasses[pPass].mBuffer;
    for (std::size_t i = 0; i < mImages.size(); ++i) {
        const isf::ImageSource& source = mPlan.mImages[i];
        Image& image = mImages[i];
        if (image.mSampler < 0 && image.mSize < 0 && image.mExtent < 0 && image.mRect < 0) continue;
        GLuint texture = image.mOwnTexture;
        std::array<float, 2> extent = {1.0f, 1.0f};
        // Only host inputs and buffers can change size after prepare, so only their size uniforms
        // are set here.
        bool sized = source.mOrigin == isf::ImageOrigin::HostInput || source.mOrigin == isf::ImageOrigin::Buffer;
        if (source.mOrigin == isf::ImageOrigin::HostInput) {
            // The host's inputs stay bound through the frame.
            if (pPass > 0) continue;
            texture = hostTexture(pRecord, source.mIndex, image, extent);
        } else if (source.mOrigin == isf::ImageOrigin::Buffer) {
            const Buffer& buffer = mBuffers[source.mIndex];
            // A buffer without a size yet is reported as 1 by 1, the size of the transparent
            // texture that stands in for it.
            image.mWidth = std::max<std::uint32_t>(buffer.mWidth, 1);
            image.mHeight = std::max<std::uint32_t>(buffer.mHeight, 1);
            texture = buffer.mTextures[buffer.mFront];
            // A buffer with one texture cannot be read while it is drawn
            // into; one that was never drawn is transparent black.
            if (texture == 0 || (target == source.mIndex && !buffer.mDoubled)) texture = mTransparent;
        } else if (pPass > 0) {
            // Imported images and audio keep the binding of the first pass. Buffers are bound
            // again for each pass, since their front texture may have changed in between.
            continue;
        }
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, texture);
        if (!sized) continue;
        if (image.mSize >= 0) glUniform2f(image.mSize, static_cast<float>(image.mWidth), static_cast<float>(image.mHeight));
        if (image.mExtent >= 0) glUniform2f(image.mExtent, extent[0], extent[1]);
        if (image.mRect >= 0)
            glUniform4f(image.mRect, 0.0f, 0.0f, static_cast<float>(image.mWidth), static_cast<float>(image.mHeight));
    }
}

// pSizes needs an entry for each pass, though a pass into the host's framebuffer takes its size
// from the viewport instead. When a buffer can't be made, the remaining passes are skipped, the
// host's state is still put back and the result is false.
bool PassRunner::draw(GLuint pProgram, GLint pHostProgram, const ffgl::ProcessOpenGLStruct& pRecord,
                      const std::vector<PassSize>& pSizes)
{
    HostState host(mHostTextures);
    host.save(mImages.size());
    // Replaces the program that save has just read, so that restore goes back to the one the
    // caller names, whatever is current at this point.
    host.mProgram = pHostProgram;
    glUseProgram(pProgram);
    bool drawn = true;
    for (std::size_t pass = 0; pass < mPlan.mPasses.size() && drawn; ++pass) {
        const std::optional<std::size_t> target = mPlan.mPasses[pass].mBuffer;
        PassSize size = pSizes[pass];
        if (target) {
            Buffer& buffer = mBuffers[*target];
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mFramebuffer);
            host.leaveForBuffers();
            if (buffer.mTextures[0] == 0 || buffer.mWidth != size[0] || buffer.mHeight != size[1]) {
                if (!makeBuffer(buffer, size)) {
                    drawn = false;
                    break;
                }
            }
            // With front 0, a doubled buffer is drawn into texture 1 while the shader samples
            // texture 0. A single texture is both front and target, so bindImages hides it from
            // the pass that draws into it.
            const int drawInto = buffer.mDoubled ? 1 - buffer.mFront : buffer.mFront;
            // Attached anew for each pass, because one framebuffer object serves all the buffers,
            // and makeBuffer may have left another texture attached.
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   buffer.mTextures[drawInto], 0);
            glViewport(0, 0, static_cast<GLsizei>(size[0]), static_cast<GLsizei>(size[1]));
        } else {
            host.returnForHost();
            // A viewport side of 0 counts as 1, so RENDERSIZE is never zero here.
            size = {static_cast<std::uint32_t>(std::max(host.mViewport[2], 1)),
                    static_cast<std::uint32_t>(std::max(host.mViewport[3], 1))};
        }
        // Comes after makeBuffer, which may have deleted the textures bound until then.
        bindImages(pRecord, pass);
        if (mPassIndex >= 0) glUniform1i(mPassIndex, static_cast<GLint>(pass));
        if (mRenderSize >= 0) glUniform2f(mRenderSize, static_cast<float>(size[0]), static_cast<float>(size[1]));
        quad();
        // Swapped only after drawing, so that later passes, and this one in the next frame, sample
        // the new picture.
        if (target && mBuffers[*target].mDoubled) mBuffers[*target].mFront = 1 - mBuffers[*target].mFront;
    }
    // A last pass into a buffer is shown in the host's framebuffer.
    const std::optional<std::size_t> last = mPlan.mPasses.back().mBuffer;
    if (drawn && last) {
        // Needed before the copy, since the last pass left the runner's framebuffer bound and its
        // own viewport set.
        host.returnForHost();
        copyToHost(mBuffers[*last]);
    }
    host.restore(drawn);
    return drawn;
}

// Leaves its own program current and unit 0 bound to the buffer; draw calls restore right
// afterwards, which puts both back. The front texture is the newest picture, as draw has already
// swapped a doubled buffer.
void PassRunner::copyToHost(const Buffer& pBuffer)
{
    glUseProgram(mCopyProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pBuffer.mTextures[pBuffer.mFront]);
    quad();
}

}  // namespace shader_plugin
