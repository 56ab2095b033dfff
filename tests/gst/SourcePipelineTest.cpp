// A source plugin (the pack's Plasma, an ISF generator) as a source
// element: what it draws, that it moves with the running time, its size.
#include <gtest/gtest.h>

#include "GstHarness.h"
#include "HostReference.h"

namespace gst_test {
namespace {

constexpr const char* kOut = " ! gldownload ! video/x-raw,format=RGBA ! appsink name=out sync=false";

TEST(SourcePipelineTest, DrawsItsFirstFrameAsTheHostDoes)
{
    const PipelineRun run =
        runPipeline(std::string("ffgl-plasma num-buffers=1 ! video/x-raw(memory:GLMemory),width=240,height=160") + kOut);
    ASSERT_FALSE(run.mError.any()) << run.mError.mSource << ": " << run.mError.mMessage;
    ASSERT_EQ(run.mFrames.size(), 1u);
    // The right way up: a generator's picture is as the host draws it at time 0.
    EXPECT_LE(maxDifference(run.mFrames[0], renderWithHost({"Plasma.so"}, {}, nullptr, 240, 160)), 3);
}

TEST(SourcePipelineTest, DrawsTheRightWayUpWithoutFlippingFramebuffers)
{
    setenv("SHADEWEAVERGL_GST_FLIP_FRAMEBUFFERS", "no", 1);
    const PipelineRun run =
        runPipeline(std::string("ffgl-plasma num-buffers=1 ! video/x-raw(memory:GLMemory),width=240,height=160") + kOut);
    unsetenv("SHADEWEAVERGL_GST_FLIP_FRAMEBUFFERS");
    ASSERT_FALSE(run.mError.any()) << run.mError.mSource << ": " << run.mError.mMessage;
    ASSERT_EQ(run.mFrames.size(), 1u);
    EXPECT_LE(maxDifference(run.mFrames[0], renderWithHost({"Plasma.so"}, {}, nullptr, 240, 160)), 3);
}

TEST(SourcePipelineTest, MovesWithTheRunningTimeAtItsDefaultSize)
{
    const PipelineRun run = runPipeline(std::string("ffgl-plasma num-buffers=16") + kOut);
    ASSERT_FALSE(run.mError.any()) << run.mError.mSource << ": " << run.mError.mMessage;
    ASSERT_EQ(run.mFrames.size(), 16u);
    EXPECT_EQ(run.mFrames[0].mWidth, 640u);
    EXPECT_EQ(run.mFrames[0].mHeight, 360u);
    // Half a second apart at 30 frames a second: the plasma has moved.
    EXPECT_GT(maxDifference(run.mFrames[0], run.mFrames[15]), 32);
    EXPECT_GT(maxDifference(run.mFrames[14], run.mFrames[15]), 0);
}

}  // namespace
}  // namespace gst_test
