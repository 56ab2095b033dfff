// Code 1 with the contexts real hosts have current, each followed by a
// working instance.
#include "PipelineFixture.h"

namespace pipeline_test {
namespace {

using InitialiseTest = PipelineTest;

TEST_F(InitialiseTest, WithTheHeadlessContextCurrent)
{
    writeFile("pass.frag", kPassFragment);
    ffglhost::PluginLibrary& plugin = loadPlugin("Headless", iniWith({{"fragment", "pass.frag"}}));
    EXPECT_TRUE(plugin.initialise());
    EXPECT_NE(instantiate(plugin), FF_FAIL) << describeAlerts();
}

TEST_F(InitialiseTest, WithNoContextYetTheFirstInstanceLoadsTheEntryPoints)
{
    writeFile("invert.frag", kInvertFragment);
    ffglhost::PluginLibrary& plugin = loadPlugin("NoContext", iniWith({{"fragment", "invert.frag"}}));
    // Code 1 runs with no context current and must still succeed; the context has to be back
    // before instantiate, which compiles shaders.
    mContext->releaseCurrent();
    EXPECT_TRUE(plugin.initialise());
    mContext->makeCurrent();
    const Word handle = instantiate(plugin);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    const Image output = renderOnce(plugin, handle, Image::filled(4, 4, Rgba{10, 20, 30, 255}));
    // Inverted per channel: 255 - 10 = 245, 255 - 20 = 235, 255 - 30 = 225, with alpha kept at
    // 255. The drawn pixel shows that the late-loaded entry points work for a whole frame, not
    // just for the build.
    EXPECT_EQ(output.at(1, 1), (Rgba{245, 235, 225, 255}));
}

TEST_F(InitialiseTest, WithoutAnyInitialiseTheFirstInstanceStillWorks)
{
    writeFile("pass.frag", kPassFragment);
    ffglhost::PluginLibrary& plugin = loadPlugin("Never", iniWith({{"fragment", "pass.frag"}}));
    // Code 1 is never sent here, so instantiate alone has to get OpenGL ready from the current
    // context.
    EXPECT_NE(instantiate(plugin), FF_FAIL) << describeAlerts();
}

}  // namespace
}  // namespace pipeline_test
