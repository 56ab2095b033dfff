// The passes of an ISF effect on the host's context, for one instance: the
// images its program samples, each on a texture unit of its own (the
// host's inputs, the passes' buffers, imported images, audio's silence),
// every pass drawn in order, the last into the host's framebuffer, and the
// host's state put back after every frame. Construction, frames and
// destruction need the instance's context current.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ffgl/FreeFrame.h"
#include "isf/RunPlan.h"
#include "shader_plugin/ImageFile.h"

namespace shader_plugin {

// A pass's size in pixels, at least 1 by 1.
using PassSize = std::array<std::uint32_t, 2>;

class PassRunner {
public:
    PassRunner() = default;
    ~PassRunner();
    PassRunner(const PassRunner&) = delete;
    PassRunner& operator=(const PassRunner&) = delete;

    // After pProgram linked: finds each image's sampler and size uniforms,
    // gives each sampler its unit, and makes the textures of the imported
    // images (pImported, in the document's order) and of audio's silence,
    // and the copy program that shows a last pass drawn into its buffer.
    // False, with what to tell the user in pFault, when the context lacks
    // framebuffer objects or has too few texture units.
    bool prepare(GLuint pProgram, const isf::RunPlan& pPlan, const std::vector<DecodedImage>& pImported,
                 std::string& pFault);

    // The uniforms it sets itself, for ShaderInputs to leave alone.
    const std::vector<std::string>& uniformNames() const { return mUniformNames; }

    // One frame, pProgram in use with its other uniforms set: every pass in
    // order, at pSizes (one a pass), a buffer's content starting again when
    // its size changes, then the host's framebuffer, viewport, texture
    // units, program and capabilities as they were. False when a buffer
    // cannot be made.
    // pHostProgram is the program the host had in use before the frame's
    // uniforms were set, and is in use again afterwards.
    bool draw(GLuint pProgram, GLint pHostProgram, const ffgl::ProcessOpenGLStruct& pRecord,
              const std::vector<PassSize>& pSizes);

private:
    struct Image {
        GLint mSampler = -1;
        GLint mSize = -1;    // _NAME_imgSize
        GLint mExtent = -1;  // _NAME_imgExtent
        GLint mRect = -1;    // _NAME_imgRect: (0, 0) and the size, in pixels
        GLuint mOwnTexture = 0;  // imported or audio
        std::uint32_t mWidth = 1;
        std::uint32_t mHeight = 1;
    };
    struct Buffer {
        GLuint mTextures[2] = {0, 0};  // the second only when a pass reads what it draws over
        int mFront = 0;                // the texture that holds the content
        std::uint32_t mWidth = 0;
        std::uint32_t mHeight = 0;
        bool mFloat = false;
        bool mDoubled = false;
    };

    bool makeBuffer(Buffer& pBuffer, PassSize pSize);
    GLuint hostTexture(const ffgl::ProcessOpenGLStruct& pRecord, std::size_t pIndex, Image& pImage,
                       std::array<float, 2>& pExtent) const;
    void bindImages(const ffgl::ProcessOpenGLStruct& pRecord, std::size_t pPass);
    void copyToHost(const Buffer& pBuffer);

    isf::RunPlan mPlan;
    std::vector<Image> mImages;  // as mPlan.mImages
    std::vector<Buffer> mBuffers;
    GLuint mFramebuffer = 0;
    GLuint mTransparent = 0;  // 1x1, for an input the host does not give
    GLuint mCopyProgram = 0;  // shows a buffer in the host's framebuffer
    GLint mPassIndex = -1;
    GLint mRenderSize = -1;
    std::vector<std::string> mUniformNames;
    std::vector<GLint> mHostTextures;  // the host's bindings of the units, kept through a frame
};

}  // namespace shader_plugin
