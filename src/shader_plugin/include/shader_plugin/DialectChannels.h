// The images a Shadertoy or glslViewer shader samples, for one instance:
// iChannel0 (u_tex0) the host's input, iChannel1 to iChannel3 the images
// the INI names, each sampler on the unit of its number, with the sizes the
// dialect gives beside them (iChannelResolution, iChannelTime,
// u_tex0Resolution). The dialects sample the input over the whole texture,
// so an input in a larger texture (320x240 in 512x256) is first copied into
// a texture of the image's size; one of that size already is bound as it
// is. Construction, frames and destruction need the instance's context
// current.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ffgl/FreeFrame.h"
#include "shader_plugin/ImageFile.h"

namespace shader_plugin {

class DialectChannels {
public:
    DialectChannels() = default;
    ~DialectChannels();
    DialectChannels(const DialectChannels&) = delete;
    DialectChannels& operator=(const DialectChannels&) = delete;

    // After pProgram linked: gives each channel sampler its unit and makes
    // the textures of pImages (channels 1 to 3; an empty one samples
    // transparent black). False, with what to tell the user in pFault, when
    // the context lacks framebuffer or sampler objects.
    bool prepare(GLuint pProgram, const std::array<DecodedImage, 3>& pImages, std::string& pFault);

    // The uniforms it sets itself, for ShaderInputs to leave alone.
    const std::vector<std::string>& uniformNames() const { return mUniformNames; }

    // Whether the program samples the host's input at all.
    bool readsInput() const { return mSamplers[0] >= 0; }
    // Whether the program reads iChannelTime, which the frame's time sets.
    bool needsTime() const { return mChannelTime >= 0; }

    // Before the frame's program is in use: the texture to bind for the
    // input, the host's own or, when it is larger than its image, the copy
    // made now. The host's framebuffer bindings and scissor are as before.
    GLuint inputTexture(const ffgl::TextureStruct& pInput);

    // With the program in use, unit 0 active and bound to the input: the
    // other channels' textures, the input's filter, and the sizes. pTime is
    // the frame's iTime, which the input, a live picture, plays at.
    void bind(const ffgl::TextureStruct* pInput, float pTime);
    // After the draw: units 1 to 3 unbound, unit 0 active with its own
    // filter again.
    void unbind();

private:
    GLint mSamplers[4] = {-1, -1, -1, -1};
    GLint mChannelResolution = -1;
    GLint mChannelTime = -1;
    GLint mTex0Resolution = -1;
    GLuint mTextures[4] = {};  // 1 to 3: the images, or mTransparent
    std::uint32_t mSizes[4][2] = {};
    GLuint mTransparent = 0;
    GLuint mInputSampler = 0;  // linear, clamped to the edge, whatever the host set
    GLuint mCopy = 0;
    std::uint32_t mCopySize[2] = {};
    GLuint mReadFramebuffer = 0;
    GLuint mDrawFramebuffer = 0;
    std::vector<std::string> mUniformNames;
};

}  // namespace shader_plugin
