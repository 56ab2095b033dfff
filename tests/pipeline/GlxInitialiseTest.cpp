// Code 1 with a GLX context current, as desktop hosts have it; run under Xvfb.
#include "PipelineFixture.h"

namespace pipeline_test {
namespace {

class GlxInitialiseTest : public PipelineTest {
protected:
    ffglhost::ContextKind contextKind() const override { return ffglhost::ContextKind::Glx; }
};

TEST_F(GlxInitialiseTest, WithAGlxContextCurrent)
{
    writeFile("invert.frag", kInvertFragment);
    ffglhost::PluginLibrary& plugin = loadPlugin("Glx", iniWith({{"fragment", "invert.frag"}}));
    EXPECT_TRUE(plugin.initialise());
    const Word handle = instantiate(plugin);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    const Image output = renderOnce(plugin, handle, Image::filled(4, 4, Rgba{10, 20, 30, 255}));
    EXPECT_EQ(output.at(1, 1), (Rgba{245, 235, 225, 255}));
}

}  // namespace
}  // namespace pipeline_test
