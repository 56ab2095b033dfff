/*
 * Runs an ISF effect of several passes with direct OpenGL calls, drawing into textures of its own
 * and at last into the host's framebuffer. The constructor plans the run, finds the program's
 * uniforms and makes the buffers, in that order, since a buffer's second texture depends on a
 * sampler found before. drawFrame then repeats the planned passes, swapping the textures of
 * doubled buffers as it goes. An image's index in the plan ties everything together: it selects
 * the entry in mImages and the texture unit. What the class cannot draw as planned is refused at
 * construction.
 */
#include "BareIsfPasses.h"

#include <string>
#include <string_view>

#include "ffglhost/HostError.h"
#include "isf/SizeExpression.h"

namespace shadeweaver_bench {
namespace {

using ffglhost::ErrorKind;
using ffglhost::HostError;

// Tells the types that hold one number from those with several components or none, such as colours
// and images.
bool hasNumber(isf::InputType pType)
{
    return pType == isf::InputType::Float || pType == isf::InputType::Long || pType == isf::InputType::Bool ||
           pType == isf::InputType::Event;
}

// The inputs' single numbers in file order, as the formulas read them: a
// bool's 0 or 1; its DEFAULT unless pGiven names it.
std::vector<double> inputValues(const isf::Document& pDocument, const std::map<std::string, double>& pGiven)
{
    // Inputs without a number get an entry too, 0 unless one is given, so that the positions here
    // match those in pDocument.mInputs, which the size formulas are parsed against.
    std::vector<double> values;
    for (const isf::Input& input : pDocument.mInputs) {
        const auto given = pGiven.find(input.mName);
        double value = given != pGiven.end()                               ? given->second
                       : hasNumber(input.mType) && !input.mDefault.empty() ? input.mDefault.front()
                                                                           : 0.0;
        // The formulas see the same 0 or 1 as the shader: 0.7 becomes 1, while 0.5 itself becomes
        // 0.
        if (input.mType == isf::InputType::Bool || input.mType == isf::InputType::Event)
            value = value > 0.5 ? 1.0 : 0.0;
        values.push_back(value);
    }
    return values;
}

// A pass's side in pixels, the render size's when it has no formula.
std::uint32_t sideOf(const std::string& pFormula, std::uint32_t pWidth, std::uint32_t pHeight, bool pHeightSide,
                     const isf::Document& pDocument, const std::vector<double>& pValues, GLint pMaximum)
{
    // pHeightSide matters in this case alone. A formula receives both render sides, so a height
    // may be computed from the width.
    if (pFormula.empty()) return pHeightSide ? pHeight : pWidth;
    isf::SizeExpression expression(pFormula, pDocument.mInputs);
    // A formula that does not parse must not reach evaluate; its fault becomes the error's text.
    if (!expression.ok()) throw HostError(ErrorKind::Usage, std::string(expression.fault()));
    return static_cast<std::uint32_t>(
        isf::toBufferSize(expression.evaluate(pWidth, pHeight, pValues), pMaximum).mPixels);
}

// As the plugin makes a buffer's texture: linear, clamped to the edge.
GLuint makeTexture(GLint pFormat, GLenum pType, std::uint32_t pWidth, std::uint32_t pHeight, const void* pPixels)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL's default minifying filter reads mipmaps. These textures have level 0 alone, so with that
    // default they would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With null pPixels the storage is allocated but its contents are undefined, so the caller has
    // to clear it before anything samples it.
    glTexImage2D(GL_TEXTURE_2D, 0, pFormat, static_cast<GLsizei>(pWidth), static_cast<GLsizei>(pHeight), 0, GL_RGBA,
                 pType, pPixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace

BareIsfPasses::BareIsfPasses(const ffglhost::GLFunctions& pGl, GLuint pProgram, const isf::Document& pDocument,
                             const ffgl::TextureStruct& pInput, GLuint pHostFramebuffer, std::uint32_t pWidth,
                             std::uint32_t pHeight, const std::map<std::string, double>& pValues)
    : mGl(pGl), mProgram(pProgram), mInput(pInput), mHostFramebuffer(pHostFramebuffer), mWidth(pWidth),
      mHeight(pHeight)
{
    // The plan has to come first: the image list, the uniforms and the buffers below are all laid
    // out from it.
    if (const auto fault = isf::planRun(pDocument, mPlan)) throw HostError(ErrorKind::Usage, *fault);
    // drawFrame goes back to the host's framebuffer when it meets a pass without a buffer. A last
    // pass into a buffer would end the frame with mFramebuffer still bound and the host's image
    // undrawn.
    if (mPlan.mPasses.back().mBuffer)
        throw HostError(ErrorKind::Usage,
                        "the bare passes draw no last pass into a buffer: add it to bench/BareIsfPasses.cpp");
    // Runs parallel to mPlan.mImages. findUniforms takes pointers into it and uses an entry's
    // index as its texture unit, so it must keep this size and order from here on.
    mImages.resize(mPlan.mImages.size());
    const std::vector<double> values = inputValues(pDocument, pValues);
    findUniforms(pDocument, pValues);
    makeBuffers(pDocument, values);
}

BareIsfPasses::~BareIsfPasses() { release(); }

// Frees the textures and the framebuffer; mProgram is left alone, as it belongs to the caller.
// Names are set back to 0 and the list is emptied, so a further call finds nothing to delete.
void BareIsfPasses::release()
{
    for (Buffer& buffer : mBuffers)
        for (GLuint& texture : buffer.mTextures)
            if (texture != 0) glDeleteTextures(1, &texture);
    mBuffers.clear();
    if (mTransparent != 0) glDeleteTextures(1, &mTransparent);
    mTransparent = 0;
    if (mFramebuffer != 0) mGl.DeleteFramebuffers(1, &mFramebuffer);
    mFramebuffer = 0;
}

// Sorts the active uniforms by who sets them: samplers get their unit here, image sizes and the
// pass's uniforms keep their location for drawFrame, and inputs become ready values in mInputs. A
// uniform that fits none of these throws.
void BareIsfPasses::findUniforms(const isf::Document& pDocument, const std::map<std::string, double>& pValues)
{
    // Searches the plan's names but returns the entry of mImages at the same index, or null for an
    // unknown name.
    const auto imageNamed = [this](std::string_view pName) -> Image* {
        for (std::size_t i = 0; i < mPlan.mImages.size(); ++i)
            if (mPlan.mImages[i].mName == pName) return &mImages[i];
        return nullptr;
    };
    // _NAME_imgSize and its like: the image's uniform of that suffix.
    const auto imageUniform = [&](std::string_view pName) -> GLint* {
        for (const auto& [suffix, member] : {std::pair{"_imgSize", &Image::mSize},
                                              std::pair{"_imgExtent", &Image::mExtent},
                                              std::pair{"_imgRect", &Image::mRect}}) {
            const std::string_view end(suffix);
            // Asks for at least one character between the leading underscore and the suffix, which
            // also keeps the lengths below from wrapping round.
            if (pName.size() <= end.size() + 1 || pName.front() != '_' || !pName.ends_with(end)) continue;
            // Cuts off the underscore and the suffix: "_inputImage_imgSize" has 19 characters, the
            // suffix 8, so 10 are taken from position 1, "inputImage". If no image has that name
            // the result is null and the caller tries its other cases.
            if (Image* image = imageNamed(pName.substr(1, pName.size() - 1 - end.size()))) return &(image->*member);
        }
        return nullptr;
    };
    GLint count = 0;
    mGl.GetProgramiv(mProgram, GL_ACTIVE_UNIFORMS, &count);
    // In use throughout the loop because samplers are set on the way. Each throw inside the loop
    // first puts program 0 back.
    mGl.UseProgram(mProgram);
    for (GLint i = 0; i < count; ++i) {
        GLchar name[256] = {};
        GLint elements = 0;
        GLenum type = 0;
        mGl.GetActiveUniform(mProgram, static_cast<GLuint>(i), sizeof name, nullptr, &elements, &type, name);
        const std::string_view uniform(name);
        if (uniform.starts_with("gl_")) continue;
        const GLint location = mGl.GetUniformLocation(mProgram, name);
        if (type == GL_SAMPLER_2D) {
            // Each image on its own unit, in the plan's order, set once as
            // the plugin sets it when the instance is built.
            Image* image = imageNamed(uniform);
            if (image == nullptr) {
                mGl.UseProgram(0);
                throw HostError(ErrorKind::Usage, "the bare passes know no image " + std::string(uniform));
            }
            image->mSampler = location;
            // The distance from the start of mImages is the image's index, and drawFrame binds the
            // image's texture to that same unit.
            mGl.Uniform1i(location, static_cast<GLint>(image - mImages.data()));
        } else if (GLint* sized = imageUniform(uniform)) {
            *sized = location;
        } else if (uniform == "PASSINDEX") {
            // Differs from pass to pass, so just the location is kept; the same goes for
            // RENDERSIZE.
            mPassIndex = location;
        } else if (uniform == "RENDERSIZE") {
            mRenderSize = location;
        } else if (const isf::Input* input = pDocument.findInput(uniform);
                   input != nullptr && (type == GL_FLOAT || type == GL_FLOAT_VEC2 || type == GL_FLOAT_VEC4 ||
                                        type == GL_INT || type == GL_BOOL)) {
            // Starts from the declared DEFAULT, so an input that pValues does not name needs
            // nothing more.
            IsfUniformValue value = isfInputValue(location, type, *input);
            // A given number replaces the first component, and is ignored for inputs that have no
            // single number.
            if (const auto given = pValues.find(input->mName); given != pValues.end() && hasNumber(input->mType))
                value.mValue[0] = static_cast<float>(type == GL_BOOL ? given->second > 0.5 : given->second);
            mInputs.push_back(value);
        } else {
            mGl.UseProgram(0);
            throw HostError(ErrorKind::Usage, "the bare passes set no uniform " + std::string(uniform) +
                                                  ", which the plugin would: add it to bench/BareIsfPasses.cpp");
        }
    }
    mGl.UseProgram(0);
}

// Settles all sizes and refuses what cannot be drawn before it creates the first GL object, so
// those errors leave nothing to free.
void BareIsfPasses::makeBuffers(const isf::Document& pDocument, const std::vector<double>& pValues)
{
    GLint maximum = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
    mBuffers.resize(mPlan.mBuffers.size());
    // Marks the buffers whose size is known, to tell a first pass into a buffer from a later one.
    std::vector<bool> sized(mBuffers.size(), false);
    for (const isf::PassPlan& pass : mPlan.mPasses) {
        if (!pass.mBuffer) continue;
        const std::uint32_t width = sideOf(pass.mWidth, mWidth, mHeight, false, pDocument, pValues, maximum);
        const std::uint32_t height = sideOf(pass.mHeight, mWidth, mHeight, true, pDocument, pValues, maximum);
        Buffer& buffer = mBuffers[*pass.mBuffer];
        // Several passes may share a buffer, but its textures are made once. A pass at 320 by 180
        // followed by one at 640 by 180 into the same buffer is therefore an error.
        if (sized[*pass.mBuffer] && (buffer.mWidth != width || buffer.mHeight != height))
            throw HostError(ErrorKind::Usage, "the bare passes draw a buffer at one size only");
        buffer.mWidth = width;
        buffer.mHeight = height;
        sized[*pass.mBuffer] = true;
    }
    for (std::size_t i = 0; i < mPlan.mImages.size(); ++i) {
        const isf::ImageSource& source = mPlan.mImages[i];
        if (source.mOrigin == isf::ImageOrigin::Imported || source.mOrigin == isf::ImageOrigin::Audio)
            throw HostError(ErrorKind::Usage, "the bare passes take no imported image or audio: " + source.mName);
        // A second texture where a pass may read what it draws over, as
        // the plugin decides.
        if (source.mOrigin == isf::ImageOrigin::Buffer)
            mBuffers[source.mIndex].mDoubled = mPlan.mBuffers[source.mIndex].mSampled && mImages[i].mSampler >= 0;
    }

    // One transparent black texel, bound by drawFrame where an image has no texture to offer.
    const std::uint8_t clear[4] = {0, 0, 0, 0};
    mTransparent = makeTexture(GL_RGBA8, GL_UNSIGNED_BYTE, 1, 1, clear);
    mGl.GenFramebuffers(1, &mFramebuffer);
    mGl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, mFramebuffer);
    // This is context state and stays set after construction.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (std::size_t i = 0; i < mBuffers.size(); ++i) {
        Buffer& buffer = mBuffers[i];
        const bool isFloat = mPlan.mBuffers[i].mFloat;
        // New textures hold undefined contents. Each is attached and cleared, both halves of a
        // doubled buffer too, so that a first frame that reads a buffer before drawing it sees
        // transparent black.
        for (int t = 0; t < (buffer.mDoubled ? 2 : 1); ++t) {
            buffer.mTextures[t] = makeTexture(isFloat ? GL_RGBA32F : GL_RGBA8, isFloat ? GL_FLOAT : GL_UNSIGNED_BYTE,
                                              buffer.mWidth, buffer.mHeight, nullptr);
            mGl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, buffer.mTextures[t], 0);
            if (mGl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                // Comes before release(), as deleting a framebuffer that is bound makes GL fall
                // back to framebuffer 0, which need not be the host's.
                mGl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, mHostFramebuffer);
                // The destructor will not run, since the constructor is what throws. This empties
                // mBuffers and ends the life of the reference buffer, so the message takes the
                // name from the plan.
                release();
                throw HostError(ErrorKind::HostGL,
                                "the bare passes' framebuffer is incomplete with " + mPlan.mBuffers[i].mName);
            }
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    mGl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, mHostFramebuffer);
}

// Expects the host's framebuffer to be bound on entry: it is bound here only on the way back from
// a buffer, so a plan with a single pass never binds one.
void BareIsfPasses::drawFrame()
{
    // Whether mFramebuffer is bound now. Consecutive passes into buffers change its attachment
    // without binding it again.
    bool intoBuffers = false;
    for (std::size_t pass = 0; pass < mPlan.mPasses.size(); ++pass) {
        const std::optional<std::size_t> target = mPlan.mPasses[pass].mBuffer;
        std::uint32_t width = mWidth, height = mHeight;
        if (target) {
            if (!intoBuffers) mGl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, mFramebuffer);
            intoBuffers = true;
            const Buffer& buffer = mBuffers[*target];
            // A doubled buffer is drawn into the texture that is not its front, leaving the front
            // free to be read. With mFront at 0 the pass writes texture 1.
            mGl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                     buffer.mTextures[buffer.mDoubled ? 1 - buffer.mFront : 0], 0);
            width = buffer.mWidth;
            height = buffer.mHeight;
        } else if (intoBuffers) {
            mGl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, mHostFramebuffer);
            intoBuffers = false;
        }
        // Each pass covers its whole target, and buffers may differ in size from the host's frame.
        glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        // The program and the input values hold for the whole frame, as uniforms keep their values
        // between passes.
        if (pass == 0) {
            mGl.UseProgram(mProgram);
            for (const IsfUniformValue& input : mInputs) setIsfUniform(mGl, input);
        }

        // As the plugin binds them: the host's inputs once, at the first
        // pass; every buffer at every pass, one drawn into replaced by the
        // transparent texture unless it has a second.
        for (std::size_t i = 0; i < mImages.size(); ++i) {
            const isf::ImageSource& source = mPlan.mImages[i];
            const Image& image = mImages[i];
            // The shader uses nothing of this image, so binding it would be work without effect.
            if (image.mSampler < 0 && image.mSize < 0 && image.mExtent < 0 && image.mRect < 0) continue;
            GLuint texture = mTransparent;
            float size[2] = {1.0f, 1.0f};
            float extent[2] = {1.0f, 1.0f};
            if (source.mOrigin == isf::ImageOrigin::HostInput) {
                // The texture bound at pass 0 stays on its unit, and its size uniforms stay in the
                // program, until the frame ends.
                if (pass > 0) continue;
                // pInput serves the first host input. Further ones keep the transparent texel,
                // with the size of 1 by 1 set above.
                if (source.mIndex == 0) {
                    texture = mInput.Handle;
                    size[0] = static_cast<float>(mInput.Width);
                    size[1] = static_cast<float>(mInput.Height);
                    extent[0] = size[0] / static_cast<float>(mInput.HardwareWidth);
                    extent[1] = size[1] / static_cast<float>(mInput.HardwareHeight);
                }
            } else {
                const Buffer& buffer = mBuffers[source.mIndex];
                // Sampling a texture while drawing into it is undefined, so an undoubled target
                // reads as transparent during its own pass. A pass without a target differs from
                // every index, so it reads the buffers as they are.
                if (target != source.mIndex || buffer.mDoubled) texture = buffer.mTextures[buffer.mFront];
                size[0] = static_cast<float>(buffer.mWidth);
                size[1] = static_cast<float>(buffer.mHeight);
            }
            mGl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glBindTexture(GL_TEXTURE_2D, texture);
            if (image.mSize >= 0) setIsfUniform2f(image.mSize, size[0], size[1]);
            if (image.mExtent >= 0) setIsfUniform2f(image.mExtent, extent[0], extent[1]);
            if (image.mRect >= 0) setIsfUniform4f(image.mRect, 0.0f, 0.0f, size[0], size[1]);
        }
        if (mPassIndex >= 0) mGl.Uniform1i(mPassIndex, static_cast<GLint>(pass));
        // The size of this pass's own target, so a pass into a 320 by 180 buffer sees 320 and 180
        // and not the host's size.
        if (mRenderSize >= 0) setIsfUniform2f(mRenderSize, static_cast<float>(width), static_cast<float>(height));
        // glVertex feeds attribute 0, where linkIsfProgram puts the position. glTexCoord sets the
        // coordinates of unit 0 whichever unit is active, so the unit left active by the loop
        // above does not matter.
        glBegin(GL_QUADS);
        glTexCoord2d(0, 0);
        glVertex2d(-1, -1);
        glTexCoord2d(1, 0);
        glVertex2d(1, -1);
        glTexCoord2d(1, 1);
        glVertex2d(1, 1);
        glTexCoord2d(0, 1);
        glVertex2d(-1, 1);
        glEnd();
        // Swaps after the draw, so later passes and the next frame read what was just drawn. With
        // mFront at 0, this pass read texture 0 and wrote texture 1, and mFront becomes 1.
        if (target && mBuffers[*target].mDoubled) mBuffers[*target].mFront = 1 - mBuffers[*target].mFront;
    }

    // Counts down so that unit 0 is the active one at the end, as code that binds textures without
    // choosing a unit expects. The test before the decrement stops the unsigned index at 0.
    for (std::size_t i = mImages.size(); i-- > 0;) {
        mGl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    mGl.UseProgram(0);
}

}  // namespace shadeweaver_bench
