// The plugins need a compatibility-profile context: the elements ask for one
// in-process, and refuse a core-profile context with the fix, drawing nothing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GstHarness.h"

namespace gst_test {
namespace {

constexpr const char* kPipeline = "videotestsrc num-buffers=2 ! video/x-raw,width=64,height=48 ! glupload ! ffgl-invert "
                                  "name=fx ! gldownload ! video/x-raw,format=RGBA ! appsink name=out sync=false";

// GStreamer reads GST_GL_API whenever it makes a context.
class ContextTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (const char* api = std::getenv("GST_GL_API")) mSaved = api;
        unsetenv("GST_GL_API");
    }
    void TearDown() override
    {
        if (mSaved.empty())
            unsetenv("GST_GL_API");
        else
            setenv("GST_GL_API", mSaved.c_str(), 1);
    }
    std::string mSaved;
};

TEST_F(ContextTest, GetsACompatibilityContextWithoutBeingTold)
{
    const PipelineRun run = runPipeline(kPipeline);
    EXPECT_FALSE(run.mError.any()) << run.mError.mSource << ": " << run.mError.mMessage;
    EXPECT_EQ(run.mFrames.size(), 2u);
}

TEST_F(ContextTest, RefusesACoreContextNamingTheFix)
{
    setenv("GST_GL_API", "opengl3", 1);
    const PipelineRun run = runPipeline(kPipeline);
    EXPECT_EQ(run.mError.mSource, "fx");
    EXPECT_NE(run.mError.mMessage.find("set GST_GL_API=opengl"), std::string::npos) << run.mError.mMessage;
    EXPECT_NE(run.mError.mMessage.find("compatibility-profile"), std::string::npos) << run.mError.mMessage;
    EXPECT_TRUE(run.mFrames.empty()) << "nothing may be drawn in a core context";
}

}  // namespace
}  // namespace gst_test
