// The frame as the probe plugin sees and draws it: the host's framebuffer,
// viewport and texture records, upload and read-back orientation, the
// power-of-two allocation, and a refused frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "ffglhost/AlertCapture.h"
#include "ffglhost/FrameRenderer.h"
#include "ffglhost/GLContext.h"
#include "ffglhost/InputTexture.h"
#include "ffglhost/PluginLibrary.h"

namespace {

using ffglhost::Image;
using ffglhost::Rgba;

// Parameter indices of the probe plugin, passed as the second argument after the handle in
// setParameter.
constexpr std::uint32_t kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3, kPassThrough = 4;
// Serves as clear colour and as texture padding. numberedImage never gives a blue above 6 * 30 =
// 180, so a sentinel pixel cannot pass for an image pixel, even with the tolerance in near.
constexpr Rgba kSentinel{255, 0, 255, 255};

// Every pixel different, so a shift, a flip or a stretch shows.
Image numberedImage(std::uint32_t pWidth, std::uint32_t pHeight)
{
    // Red steps by 2 and green by 5, both more than the tolerance of 1 in near, so neighbours stay
    // distinct. Pixel (3, 4) becomes 6, 20, 0, as (3 + 4) % 7 is 0. Red wraps from x = 128 and
    // green from y = 52, so larger images would repeat values; the sizes used here stay below
    // both.
    Image image = Image::filled(pWidth, pHeight, Rgba{0, 0, 0, 255});
    for (std::uint32_t y = 0; y < pHeight; ++y)
        for (std::uint32_t x = 0; x < pWidth; ++x)
            image.set(x, y, Rgba{static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 5),
                                 static_cast<std::uint8_t>((x + y) % 7 * 30), 255});
    return image;
}

bool near(Rgba pA, Rgba pB)
{
    // Allows one step for rounding between float colours and 8-bit channels: 102 matches 103 but
    // not 104. The channels widen to int first, so the difference can go negative instead of
    // wrapping.
    auto close = [](int pA, int pB) { return std::abs(pA - pB) <= 1; };
    return close(pA.mR, pB.mR) && close(pA.mG, pB.mG) && close(pA.mB, pB.mB) && close(pA.mA, pB.mA);
}

// Counts the pixels that differ from pExpected(x, y), for one EXPECT per image.
template <class TExpected>
int countMismatches(const Image& pImage, TExpected pExpected)
{
    // Only the image's own area is walked, so an image of the wrong size could still give 0, and
    // an empty one does. Check the size separately where it matters.
    int mismatches = 0;
    for (std::uint32_t y = 0; y < pImage.mHeight; ++y)
        for (std::uint32_t x = 0; x < pImage.mWidth; ++x)
            if (!near(pImage.at(x, y), pExpected(x, y))) ++mismatches;
    return mismatches;
}

// The order of the members matters, as they are destroyed in reverse: the renderer goes before the
// plugin, the plugin before the context, and the capture outlives the plugin that was given its
// address.
class FrameRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mContext = ffglhost::createContext(ffglhost::ContextKind::Egl);
        mPlugin = std::make_unique<ffglhost::PluginLibrary>(PROBE_PATH, &mCapture);
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(mPlugin->initialise());
    }

    void TearDown() override
    {
        // The test may have left another context current, or none. Releasing the instance needs
        // this one, and so do the GL objects that the members destroy after TearDown.
        mContext->makeCurrent();
        // FF_FAIL marks that no instance was made, either because renderer() was not called or
        // because the plugin refused. Instances go before the plugin is deinitialised.
        if (mHandle != ffgl::FF_FAIL) mPlugin->deinstantiateGL(mHandle);
        mPlugin->deinitialise();
    }

    // Sets up renderer and instance together so that both have the same viewport. Call it once per
    // test: mHandle keeps only the latest instance, and that is the one TearDown releases.
    ffglhost::FrameRenderer& renderer(std::uint32_t pWidth, std::uint32_t pHeight)
    {
        mRenderer = std::make_unique<ffglhost::FrameRenderer>(*mContext, pWidth, pHeight);
        mRenderer->setClearColour(kSentinel);
        mHandle = mPlugin->instantiateGL(mRenderer->viewport());
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method must
        // return a reference.
        EXPECT_NE(mHandle, ffgl::FF_FAIL);
        return *mRenderer;
    }

    // Declared first, so that HOST_PROBE_TRACE is set before the plugin is loaded and stays set
    // until it is gone.
    host_test::ProbeTrace mTrace;
    ffglhost::AlertCapture mCapture;
    std::unique_ptr<ffglhost::GLContext> mContext;
    std::unique_ptr<ffglhost::PluginLibrary> mPlugin;
    std::unique_ptr<ffglhost::FrameRenderer> mRenderer;  // before the context goes
    ffgl::Word mHandle = ffgl::FF_FAIL;
};

// Colour parameters from 0 to 1 and the 8-bit pixel they should give, for example 0.2 * 255 = 51.
struct FillCase {
    const char* mName;
    float mR, mG, mB, mA;
    Rgba mExpected;
};
void PrintTo(const FillCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class FillColourTest : public FrameRendererTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillColourTest, ReadsBackTheColourThePluginFilledEveryPixelWith)
{
    const FillCase& c = GetParam();
    ffglhost::FrameRenderer& frame = renderer(40, 30);
    ASSERT_TRUE(mPlugin->setParameter(mHandle, kRed, c.mR));
    ASSERT_TRUE(mPlugin->setParameter(mHandle, kGreen, c.mG));
    ASSERT_TRUE(mPlugin->setParameter(mHandle, kBlue, c.mB));
    ASSERT_TRUE(mPlugin->setParameter(mHandle, kAlpha, c.mA));

    // Grey 9 matches no expected colour, so a plugin that copied its input instead of filling
    // would be noticed.
    const ffglhost::InputTexture input(Image::filled(8, 8, Rgba{9, 9, 9, 255}));
    EXPECT_TRUE(frame.renderFrame(*mPlugin, mHandle, input));
    const Image result = frame.readPixels();

    // The size has to hold before the count means anything, since countMismatches goes by the
    // result's own width and height.
    ASSERT_EQ(result.mWidth, 40u);
    ASSERT_EQ(result.mHeight, 30u);
    // The int casts make the channels print as numbers; a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(countMismatches(result, [&](auto, auto) { return c.mExpected; }), 0)
        << "corner pixel " << int(result.at(0, 0).mR) << "," << int(result.at(0, 0).mG) << ","
        << int(result.at(0, 0).mB) << "," << int(result.at(0, 0).mA);
    EXPECT_TRUE(frame.pluginGLErrors().empty());
}

// The last case has alpha 0 and so shows that alpha is drawn and read back too, not forced to 255.
INSTANTIATE_TEST_SUITE_P(Colours, FillColourTest,
                         ::testing::Values(FillCase{"Defaults", 0.2f, 0.4f, 0.6f, 1.0f, Rgba{51, 102, 153, 255}},
                                           FillCase{"OpaqueRed", 1.0f, 0.0f, 0.0f, 1.0f, Rgba{255, 0, 0, 255}},
                                           FillCase{"TransparentBlack", 0.0f, 0.0f, 0.0f, 0.0f, Rgba{0, 0, 0, 0}}),
                         [](const auto& pInfo) { return std::string(pInfo.param.mName); });

// The hardware size is that of the whole texture, the image size that of the part in use.
// mPowerOfTwo makes the test ignore the given hardware size and expect the rounded one.
struct SizeCase {
    const char* mName;
    std::uint32_t mWidth, mHeight;        // of the image
    std::uint32_t mHardwareWidth, mHardwareHeight;  // 0: the image's own
    bool mPowerOfTwo;
    std::uint32_t mExpectedWidth, mExpectedHeight;  // hardware size the plugin is told
};
void PrintTo(const SizeCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class PassThroughTest : public FrameRendererTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(PassThroughTest, GivesBackTheInputTheRightWayUpWhateverTheHardwareSize)
{
    const SizeCase& c = GetParam();
    ffglhost::FrameRenderer& frame = renderer(c.mWidth, c.mHeight);
    ASSERT_TRUE(mPlugin->setParameter(mHandle, kPassThrough, 1.0f));
    const Image image = numberedImage(c.mWidth, c.mHeight);
    // Padding is filled with the sentinel, so sampling beyond the image area shows up as
    // mismatches.
    const ffglhost::InputTexture input =
        c.mPowerOfTwo ? ffglhost::InputTexture::withPowerOfTwoSize(image, kSentinel)
                     : ffglhost::InputTexture(image, c.mHardwareWidth, c.mHardwareHeight, kSentinel);

    EXPECT_EQ(input.record().Width, c.mWidth);
    EXPECT_EQ(input.record().Height, c.mHeight);
    EXPECT_EQ(input.record().HardwareWidth, c.mExpectedWidth);
    EXPECT_EQ(input.record().HardwareHeight, c.mExpectedHeight);
    EXPECT_TRUE(frame.renderFrame(*mPlugin, mHandle, input));
    const Image result = frame.readPixels();

    EXPECT_EQ(countMismatches(result, [&](auto pX, auto pY) { return image.at(pX, pY); }), 0);
    // The count above allows a difference of 1; the two opposite corners must match exactly.
    EXPECT_EQ(result.at(0, 0), image.at(0, 0)) << "top left";
    EXPECT_EQ(result.at(c.mWidth - 1, c.mHeight - 1), image.at(c.mWidth - 1, c.mHeight - 1)) << "bottom right";

    // lineFor gives the first line for the code, which is enough with one frame drawn. For the
    // 100x30 image it must contain "texture=100x30/128x32 is-texture=1".
    const std::string seen = mTrace.lineFor(17);
    EXPECT_NE(seen.find("texture=" + std::to_string(c.mWidth) + "x" + std::to_string(c.mHeight) + "/" +
                        std::to_string(c.mExpectedWidth) + "x" + std::to_string(c.mExpectedHeight) + " is-texture=1"),
              std::string::npos)
        << seen;
}

// Rounding goes up to the next power of two and leaves a side that is one already: 64x48 becomes
// 64x64, 100x30 becomes 128x32 and 1x1 stays.
INSTANTIATE_TEST_SUITE_P(Sizes, PassThroughTest,
                         ::testing::Values(SizeCase{"ExactSize", 64, 48, 0, 0, false, 64, 48},
                                           SizeCase{"PowerOfTwoHeight", 64, 48, 0, 0, true, 64, 64},
                                           SizeCase{"PowerOfTwoBoth", 100, 30, 0, 0, true, 128, 32},
                                           SizeCase{"GivenHardwareSize", 37, 5, 40, 8, false, 40, 8},
                                           SizeCase{"OnePixel", 1, 1, 0, 0, true, 1, 1}),
                         [](const auto& pInfo) { return std::string(pInfo.param.mName); });

TEST_F(FrameRendererTest, PluginSeesTheHostsFramebufferAndViewportInEveryFrame)
{
    ffglhost::FrameRenderer& frame = renderer(32, 24);
    // The input is 16x16 and the frame 32x24, so a viewport taken from the input would not match.
    const ffglhost::InputTexture input(numberedImage(16, 16));
    ASSERT_TRUE(frame.renderFrame(*mPlugin, mHandle, input));

    const std::string fbo = std::to_string(frame.framebuffer());
    // Name 0 is the default framebuffer, so this shows that the renderer draws into one of its
    // own.
    EXPECT_NE(frame.framebuffer(), 0u);
    EXPECT_EQ(mTrace.lineFor(18), "code=18 context=1 viewport=0,0,32,24");
    const std::string seen = mTrace.lineFor(17);
    EXPECT_NE(seen.find("context=1 inputs=1 hostfbo=" + fbo + " bound=" + fbo + " viewport=0,0,32,24"),
              std::string::npos)
        << seen;
}

TEST_F(FrameRendererTest, RefusedFrameLeavesOnlyTheClearColour)
{
    ffglhost::FrameRenderer& frame = renderer(16, 16);
    // Set only after renderer() has made the instance, and limited to code 17, so the frame is the
    // one call refused.
    host_test::ScopedEnv fail("HOST_PROBE_FAIL", "17");
    const ffglhost::InputTexture input(numberedImage(16, 16));

    EXPECT_FALSE(frame.renderFrame(*mPlugin, mHandle, input));
    EXPECT_EQ(countMismatches(frame.readPixels(), [](auto, auto) { return kSentinel; }), 0);
}

TEST_F(FrameRendererTest, SourceFrameHasNoInputRecords)
{
    ffglhost::FrameRenderer& frame = renderer(8, 8);
    // The empty span needs its type spelled out, since no element is there to deduce it from.
    EXPECT_TRUE(frame.renderFrame(*mPlugin, mHandle, std::span<const ffglhost::InputTexture* const>{}));
    EXPECT_NE(mTrace.lineFor(17).find("inputs=0"), std::string::npos) << mTrace.lineFor(17);
    // No parameter was set, so the pixels show the plugin's default colour, the same as in the
    // Defaults case above.
    EXPECT_EQ(countMismatches(frame.readPixels(), [](auto, auto) { return Rgba{51, 102, 153, 255}; }), 0);
}

// The two halves of the orientation on their own: a pass-through frame
// alone cannot tell "both flipped" from "neither flipped".
TEST_F(FrameRendererTest, UploadPutsTheImageTopRowAtTheTopOfTheImageArea)
{
    const Image image = numberedImage(5, 3);
    const ffglhost::InputTexture input(image, 8, 4, kSentinel);
    // Room for the whole 8x4 texture at 4 bytes a texel, 128 bytes, because glGetTexImage writes
    // the padding as well.
    std::vector<std::uint8_t> texels(8 * 4 * 4);
    glBindTexture(GL_TEXTURE_2D, input.name());
    // Rows then follow each other without gaps, as the index in texel assumes: 8 texels make 32
    // bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    auto texel = [&](std::uint32_t pX, std::uint32_t pRow) {  // pRow counts from the bottom, as in GL
        const std::uint8_t* p = &texels[(pRow * 8 + pX) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };

    // The image is 3 rows high, so its row 0 lies in GL row 2 and its row 2 in GL row 0. Row 3 and
    // columns 5 to 7 are left over as padding.
    EXPECT_EQ(texel(0, 2), image.at(0, 0));
    EXPECT_EQ(texel(4, 0), image.at(4, 2));
    EXPECT_EQ(texel(0, 3), kSentinel) << "the row above the image is padding";
    EXPECT_EQ(texel(5, 0), kSentinel) << "the column right of the image is padding";
}

TEST_F(FrameRendererTest, ReadBackGivesTheFramebufferTopRowFirst)
{
    ffglhost::FrameRenderer& frame = renderer(6, 4);
    // No plugin draws here. The frame is begun, which leaves it in the clear colour, and then
    // painted with plain GL calls, so only the read-back is tested.
    frame.beginFrame();
    glEnable(GL_SCISSOR_TEST);
    // The scissor box limits glClear, so one row of the four turns green and the rest keep the
    // sentinel.
    glScissor(0, 3, 6, 1);  // the top row in GL's bottom-up rows
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const Image result = frame.readPixels();
    EXPECT_EQ(result.at(0, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(result.at(5, 0), (Rgba{0, 255, 0, 255}));
    // Without the flip the green row would come out at y = 3. Checking row 1 as well shows that
    // just the top row was painted.
    EXPECT_EQ(result.at(0, 1), kSentinel);
    EXPECT_EQ(result.at(0, 3), kSentinel);
}

}  // namespace
