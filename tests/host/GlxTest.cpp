// The host on a GLX context, as desktop hosts create it. Needs an X display:
// CTest runs this program through run-under-xvfb.sh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "HostTestSupport.h"
#include "RunTool.h"
#include "ffglhost/FrameRenderer.h"
#include "ffglhost/HostSession.h"
#include "ffglhost/Image.h"
#include "ffglhost/InputTexture.h"

namespace {

using ffglhost::Image;
using ffglhost::Rgba;

class GlxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fails instead of skipping, so a run without a display cannot pass unnoticed. The failure
        // is fatal and keeps the test body from running.
        if (std::getenv("DISPLAY") == nullptr) GTEST_FAIL() << "no DISPLAY: run through tests/host/run-under-xvfb.sh";
    }
};

Image numberedImage(std::uint32_t pWidth, std::uint32_t pHeight)
{
    Image image = Image::filled(pWidth, pHeight, Rgba{0, 0, 0, 255});
    // At 24x12 the largest values are 23 * 7 = 161 and 11 * 11 = 121, so no channel wraps.
    for (std::uint32_t y = 0; y < pHeight; ++y)
        for (std::uint32_t x = 0; x < pWidth; ++x)
            image.set(x, y, Rgba{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11), 99, 255});
    return image;
}

TEST_F(GlxTest, ContextIsACurrentCompatibilityProfileContext)
{
    const auto context = ffglhost::createContext(ffglhost::ContextKind::Glx);
    ASSERT_TRUE(context->isCurrent());
    EXPECT_EQ(context->kind(), ffglhost::ContextKind::Glx);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << context->description();
    context->releaseCurrent();
    EXPECT_FALSE(context->isCurrent());
}

TEST_F(GlxTest, SessionRunsTheProbeAndReadsBackItsFrames)
{
    host_test::ProbeTrace trace;
    ffglhost::SessionOptions options;
    options.mContext = ffglhost::ContextKind::Glx;
    // Accounts for the three calls with context 0 at the start of the expected sequence.
    options.mInitialiseWithoutContext = true;
    {
        // The block ends the session before the trace is read, which adds the codes 19 and 2.
        // Input and renderer are declared after the session and so are destroyed while its context
        // still exists.
        ffglhost::HostSession session(PROBE_PATH, options);
        const ffgl::Word handle = session.instantiate(24, 12);
        ffglhost::FrameRenderer renderer(session.context(), 24, 12);
        const Image image = numberedImage(24, 12);
        const auto input = ffglhost::InputTexture::withPowerOfTwoSize(image);

        ASSERT_TRUE(renderer.renderFrame(session.plugin(), handle, input));
        // The input has 161, 121, 99 at this pixel, so the colour can only come from the plugin's
        // fill.
        EXPECT_EQ(renderer.readPixels().at(23, 11), (Rgba{51, 102, 153, 255})) << "filled";

        ASSERT_TRUE(session.plugin().setParameter(handle, 4, 1.0f));  // pass through
        ASSERT_TRUE(renderer.renderFrame(session.plugin(), handle, input));
        // Compares the whole buffer exactly, so a flipped row order would fail too.
        EXPECT_EQ(renderer.readPixels().mPixels, image.mPixels);
    }
    // The 8 between the two 17s is the setParameter call. The 19 comes from the session, as the
    // test never releases the instance itself.
    EXPECT_EQ(trace.sequence(), "0/0 10/0 1/0 18/1 17/1 8/1 17/1 19/1 2/1");
}

TEST_F(GlxTest, ToolRendersThroughGlx)
{
    test_support::ScratchFolder dir;
    const Image image = numberedImage(10, 6);
    ffglhost::savePng(image, dir.file("in.png"));
    const test_support::CommandRun run = host_test::runTool(
        {"render", PROBE_PATH, "--glx", "-i", dir.file("in.png"), "-o", dir.file("out.png"), "-p", "Pass through=1"});
    // Stops here when the tool failed, since out.png may then not exist. PNG is lossless, so the
    // pixels can be compared exactly.
    ASSERT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_EQ(ffglhost::loadImage(dir.file("out.png")).mPixels, image.mPixels);
}

}  // namespace
