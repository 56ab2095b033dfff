// The bare reference of an ISF effect of several passes: what the plugin's
// pass runner draws for code 17, done by a host that knows its sizes never
// change. One framebuffer object, each buffer's texture and a transparent
// 1x1 texture are made once, at sizes worked out once from the passes'
// formulas; every frame then draws the passes in order, each into its
// buffer (or the host's framebuffer for the last) with PASSINDEX,
// RENDERSIZE, the images' units and their size uniforms set as the plugin
// sets them, and leaves the host's framebuffer bound, unit 0 active and
// nothing bound or in use. It neither saves nor restores anything else, and
// checks nothing. A persistent buffer that the program samples has two
// textures, drawn into in turn, as the plugin's. Needs the context current
// throughout.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BareIsf.h"
#include "ffgl/FreeFrame.h"
#include "ffglhost/GLFunctions.h"
#include "isf/Document.h"
#include "isf/RunPlan.h"

namespace shadeweaver_bench {

class BareIsfPasses {
public:
    // pProgram is linked from pDocument's translation (BareProgram); frames
    // go to pHostFramebuffer, of pWidth x pHeight, with the host's input
    // pInput. The inputs take their DEFAULT, those of pValues (by name) the
    // value given, in the uniforms and the passes' formulas alike. Throws
    // ffglhost::HostError for a file it cannot run, or an active uniform
    // that it does not set, so that it never draws less than the plugin
    // does.
    BareIsfPasses(const ffglhost::GLFunctions& pGl, GLuint pProgram, const isf::Document& pDocument,
                  const ffgl::TextureStruct& pInput, GLuint pHostFramebuffer, std::uint32_t pWidth,
                  std::uint32_t pHeight, const std::map<std::string, double>& pValues = {});
    ~BareIsfPasses();

    BareIsfPasses(const BareIsfPasses&) = delete;
    BareIsfPasses& operator=(const BareIsfPasses&) = delete;

    void drawFrame();

private:
    struct Image {
        GLint mSampler = -1;
        GLint mSize = -1;
        GLint mExtent = -1;
        GLint mRect = -1;
    };
    struct Buffer {
        GLuint mTextures[2] = {0, 0};
        int mFront = 0;  // the texture that holds the content
        bool mDoubled = false;
        std::uint32_t mWidth = 1;
        std::uint32_t mHeight = 1;
    };

    void findUniforms(const isf::Document& pDocument, const std::map<std::string, double>& pValues);
    void makeBuffers(const isf::Document& pDocument, const std::vector<double>& pValues);
    void release();

    const ffglhost::GLFunctions& mGl;
    GLuint mProgram;
    ffgl::TextureStruct mInput;
    GLuint mHostFramebuffer;
    std::uint32_t mWidth;
    std::uint32_t mHeight;
    isf::RunPlan mPlan;
    std::vector<Image> mImages;  // as mPlan.mImages, on units 0, 1...
    std::vector<Buffer> mBuffers;
    std::vector<IsfUniformValue> mInputs;
    GLint mPassIndex = -1;
    GLint mRenderSize = -1;
    GLuint mFramebuffer = 0;
    GLuint mTransparent = 0;
};

}  // namespace shadeweaver_bench
