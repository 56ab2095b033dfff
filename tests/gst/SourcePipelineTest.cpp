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
    ASSERT_FALSE(run.error.any()) << run.error.source << ": " << run.error.message;
    ASSERT_EQ(run.frames.size(), 1u);
    // The right way up: a generator's picture is as the host draws it at time 0.
    EXPECT_LE(maxDifference(run.frames[0], renderWithHost({"Plasma.so"}, {}, nullptr, 240, 160)), 3);
}

TEST(SourcePipelineTest, DrawsTheRightWayUpWithoutFlippingFramebuffers)
{
    setenv("SHADEWEAVERGL_GST_FLIP_FRAMEBUFFERS", "no", 1);
    const PipelineRun run =
        runPipeline(std::string("ffgl-plasma num-buffers=1 ! video/x-raw(memory:GLMemory),width=240,height=160") + kOut);
    unsetenv("SHADEWEAVERGL_GST_FLIP_FRAMEBUFFERS");
    ASSERT_FALSE(run.error.any()) << run.error.source << ": " << run.error.message;
    ASSERT_EQ(run.frames.size(), 1u);
    EXPECT_LE(maxDifference(run.frames[0], renderWithHost({"Plasma.so"}, {}, nullptr, 240, 160)), 3);
}

TEST(SourcePipelineTest, MovesWithTheRunningTimeAtItsDefaultSize)
{
    const PipelineRun run = runPipeline(std::string("ffgl-plasma num-buffers=16") + kOut);
    ASSERT_FALSE(run.error.any()) << run.error.source << ": " << run.error.message;
    ASSERT_EQ(run.frames.size(), 16u);
    EXPECT_EQ(run.frames[0].width, 640u);
    EXPECT_EQ(run.frames[0].height, 360u);
    // Half a second apart at 30 frames a second: the plasma has moved.
    EXPECT_GT(maxDifference(run.frames[0], run.frames[15]), 32);
    EXPECT_GT(maxDifference(run.frames[14], run.frames[15]), 0);
}

}  // namespace
}  // namespace gst_test
