// A frame drawn by the example pack's Invert effect, read back pixel by
// pixel: the DLL's shader pipeline through Wine's opengl32 on Mesa.
#include <gtest/gtest.h>

#include "PipelineFixture.h"

namespace {

using namespace ffgl;
using namespace windows_test;

struct TextureCase {
    int mHardwareWidth;  // the image is always kTargetSize square
    int mHardwareHeight;
};

void PrintTo(const TextureCase& pCase, std::ostream* pOut) { *pOut << pCase.mHardwareWidth << "x" << pCase.mHardwareHeight; }

class InvertFrameTest : public PipelineFixture, public ::testing::WithParamInterface<TextureCase> {
protected:
    void SetUp() override
    {
        mFolder.copyFromPack("shaders/Invert.ini");
        mFolder.copyFromPack("shaders/glsl/image_quad.vert");
        mFolder.copyFromPack("shaders/glsl/invert.frag");
        load("Invert");
    }
};

// Every texel different, alpha included, so that a flip, a shift or a
// sample of the padding shows.
std::uint32_t patternAt(int pX, int pY)
{
    return rgba(10 + 15 * pX, 5 + 15 * pY, 250 - 7 * (pX + pY), 255 - 9 * pX);
}

constexpr std::uint32_t kPadding = rgba(0, 255, 0, 255);
constexpr std::uint32_t kSentinel = rgba(1, 2, 3, 4);

TEST_P(InvertFrameTest, DrawsTheInvertedImageAndNotItsPadding)
{
    const TextureCase& param = GetParam();
    std::vector<std::uint32_t> image;
    for (int y = 0; y < kTargetSize; ++y)
        for (int x = 0; x < kTargetSize; ++x) image.push_back(patternAt(x, y));
    InputTexture texture(kTargetSize, kTargetSize, param.mHardwareWidth, param.mHardwareHeight, image, kPadding);

    const Word instance = instantiate();
    ASSERT_NE(instance, FF_FAIL);
    mContext.clear(kSentinel);
    EXPECT_EQ(processFrame(instance, {kTargetSize, kTargetSize, std::uint32_t(param.mHardwareWidth),
                                      std::uint32_t(param.mHardwareHeight), texture.name()}),
              FF_SUCCESS);

    const std::vector<std::uint32_t> pixels = mContext.readPixels();
    int wrong = 0;
    for (int y = 0; y < kTargetSize; ++y)
        for (int x = 0; x < kTargetSize; ++x) {
            const std::uint32_t in = patternAt(x, y);
            const std::uint32_t expected = (~in & 0x00FFFFFFu) | (in & 0xFF000000u);
            const std::uint32_t actual = pixels[y * kTargetSize + x];
            if (actual != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << describeRgba(actual) << ", expected "
                              << describeRgba(expected);
        }
    EXPECT_EQ(wrong, 0);

    // What a frame leaves behind: unit 0 active and empty, no program.
    GLint value = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);

    EXPECT_EQ(release(instance), FF_SUCCESS);
    EXPECT_EQ(mAlerts.seen(), std::vector<SeenMessageBox>{});
}

// The image fills the whole texture, or only its lower left part.
INSTANTIATE_TEST_SUITE_P(HardwareSizes, InvertFrameTest,
                         ::testing::Values(TextureCase{kTargetSize, kTargetSize}, TextureCase{32, 16},
                                           TextureCase{64, 32}));

}  // namespace
