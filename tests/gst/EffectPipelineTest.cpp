// Effects as elements in real pipelines, headless on Mesa's llvmpipe:
// videotestsrc or frames of the test's own in through glupload, the
// picture read back through gldownload into an appsink.
#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gstinterpolationcontrolsource.h>
#include <gtest/gtest.h>

#include <cmath>

#include "GstHarness.h"
#include "HostReference.h"

namespace gst_test {
namespace {

constexpr const char* kIn = "appsrc name=in ! glupload ! ";
constexpr const char* kOut = " ! gldownload ! video/x-raw,format=RGBA ! appsink name=out sync=false";

TEST(EffectPipelineTest, InvertsEveryPixelOfATestPattern)
{
    const std::string source = "videotestsrc num-buffers=3 pattern=smpte ! video/x-raw,format=RGBA,width=320,height=240";
    const PipelineRun plain = runPipeline(source + " ! appsink name=out sync=false");
    const PipelineRun through = runPipeline(source + " ! glupload ! ffgl-invert" + kOut);
    ASSERT_FALSE(through.mError.any()) << through.mError.mSource << ": " << through.mError.mMessage;
    ASSERT_EQ(plain.mFrames.size(), 3u);
    ASSERT_EQ(through.mFrames.size(), 3u);
    for (std::size_t i = 0; i < through.mFrames.size(); ++i)
        EXPECT_LE(maxDifference(through.mFrames[i], inverted(plain.mFrames[i])), 1) << "frame " << i;
}

// The element draws what ffgl-host draws with the same plugins and
// settings: the picture the right way up for effects that know up from down
// (Keystone narrows the top, Mirror keeps the left half, WaveWarp's waves
// start at the bottom), property values in the plugin's units as ffgl-host
// takes them, and chains as hosts chain them.
struct HostCase {
    const char* mName;
    const char* mElements;
    std::vector<std::string> mPlugins;
    std::vector<std::string> mParameters;
};

void PrintTo(const HostCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class DrawsWhatTheHostDraws : public testing::TestWithParam<HostCase> {};

TEST_P(DrawsWhatTheHostDraws, FromAnAsymmetricFrame)
{
    const HostCase& c = GetParam();
    const Image frame = asymmetricFrame(192, 128);
    SteppedPipeline pipeline(std::string(kIn) + c.mElements + kOut);
    const Image drawn = pipeline.process(frame, 0);
    ASSERT_FALSE(pipeline.error().any()) << pipeline.error().mSource << ": " << pipeline.error().mMessage;
    const Image expected = renderWithHost(c.mPlugins, c.mParameters, &frame);
    // Three levels allow for rounding; a turned or mirrored picture is off
    // by hundreds over a quarter of it.
    EXPECT_LE(maxDifference(drawn, expected), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, DrawsWhatTheHostDraws,
    testing::Values(HostCase{"Invert", "ffgl-invert", {"Invert.so"}, {}},
                    HostCase{"InvertAsItIs", "ffgl-invert upright=false", {"Invert.so"}, {}},
                    HostCase{"Keystone", "ffgl-keystone", {"Keystone.so"}, {}},
                    HostCase{"Mirror", "ffgl-mirror", {"Mirror.so"}, {}},
                    HostCase{"WaveWarpInItsUnits", "ffgl-wavewarp amplitude=0.08 waves=5", {"WaveWarp.so"},
                             {"amplitude=0.08", "waves=5"}},
                    HostCase{"ChainOfTwo", "ffgl-keystone ! ffgl-sepia amount=0.5", {"Keystone.so", "Sepia.so"},
                             {"amount=0.5"}},
                    HostCase{"ChainOfThree", "ffgl-invert ! ffgl-mirror ! ffgl-invert",
                             {"Invert.so", "Mirror.so", "Invert.so"}, {}}),
    [](const testing::TestParamInfo<HostCase>& pInfo) { return std::string(pInfo.param.mName); });

// Where framebuffers cannot store their rows the other way up (drivers
// without GL_MESA_framebuffer_flip_y), the plugin draws into a texture
// that is then drawn upside down into the output: the same picture.
TEST(EffectPipelineTest, TurnsTheOutputBackWithoutFlippingFramebuffers)
{
    setenv("SHADEWEAVERGL_GST_FLIP_FRAMEBUFFERS", "no", 1);
    const Image frame = asymmetricFrame(192, 128);
    SteppedPipeline pipeline(std::string(kIn) + "ffgl-keystone ! ffgl-mirror" + kOut);
    const Image drawn = pipeline.process(frame, 0);
    unsetenv("SHADEWEAVERGL_GST_FLIP_FRAMEBUFFERS");
    ASSERT_FALSE(pipeline.error().any()) << pipeline.error().mSource << ": " << pipeline.error().mMessage;
    EXPECT_LE(maxDifference(drawn, renderWithHost({"Keystone.so", "Mirror.so"}, {}, &frame)), 3);
}

TEST(EffectPipelineTest, TwoInvertsGiveTheInputBack)
{
    const Image frame = asymmetricFrame(160, 96);
    SteppedPipeline pipeline(std::string(kIn) + "ffgl-invert ! ffgl-invert" + kOut);
    EXPECT_LE(maxDifference(pipeline.process(frame, 0), frame), 1);
}

Rgba sepia(Rgba pIn, double pAmount)
{
    const double r = pIn.mR / 255.0, g = pIn.mG / 255.0, b = pIn.mB / 255.0;
    const double tone[3] = {0.393 * r + 0.769 * g + 0.189 * b, 0.349 * r + 0.686 * g + 0.168 * b,
                            0.272 * r + 0.534 * g + 0.131 * b};
    const double in[3] = {r, g, b};
    std::uint8_t out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<std::uint8_t>(std::lround((in[i] + (std::min(tone[i], 1.0) - in[i]) * pAmount) * 255.0));
    return Rgba{out[0], out[1], out[2], pIn.mA};
}

Image sepiaOf(const Image& pImage, double pAmount)
{
    Image result = pImage;
    for (std::uint32_t y = 0; y < pImage.mHeight; ++y)
        for (std::uint32_t x = 0; x < pImage.mWidth; ++x) result.set(x, y, sepia(pImage.at(x, y), pAmount));
    return result;
}

TEST(EffectPropertyTest, ChangesWhilePlayingFromTheNextFrameOn)
{
    const Image frame = asymmetricFrame(128, 96);
    SteppedPipeline pipeline(std::string(kIn) + "ffgl-sepia name=fx amount=0" + kOut);
    EXPECT_LE(maxDifference(pipeline.process(frame, 0), frame), 1) << "amount=0 from the command line is the input";
    GstElement* effect = pipeline.element("fx");
    for (const double amount : {1.0, 0.25}) {
        g_object_set(effect, "amount", amount, nullptr);
        double back = -1;
        g_object_get(effect, "amount", &back, nullptr);
        EXPECT_DOUBLE_EQ(back, amount);
        EXPECT_LE(maxDifference(pipeline.process(frame, 1), sepiaOf(frame, amount)), 2) << "amount=" << amount;
    }
    gst_object_unref(effect);
    EXPECT_FALSE(pipeline.error().any()) << pipeline.error().mMessage;
}

// A GstController moves the property with the buffers' stream time.
TEST(EffectPropertyTest, FollowsAControlSource)
{
    const Image frame = asymmetricFrame(128, 96);
    SteppedPipeline pipeline(std::string(kIn) + "ffgl-sepia name=fx" + kOut);
    GstElement* effect = pipeline.element("fx");
    GstControlSource* control = gst_interpolation_control_source_new();
    g_object_set(control, "mode", GST_INTERPOLATION_MODE_LINEAR, nullptr);
    // A direct binding maps 0..1 onto the property's whole range, here 0..1.
    gst_timed_value_control_source_set(GST_TIMED_VALUE_CONTROL_SOURCE(control), 0, 0.0);
    gst_timed_value_control_source_set(GST_TIMED_VALUE_CONTROL_SOURCE(control), GST_SECOND, 1.0);
    gst_object_add_control_binding(GST_OBJECT(effect), gst_direct_control_binding_new(GST_OBJECT(effect), "amount", control));
    struct Step {
        int mFrame;  // at 30 frames a second
        double mAmount;
    };
    for (const Step step : {Step{0, 0.0}, Step{15, 0.5}, Step{30, 1.0}})
        EXPECT_LE(maxDifference(pipeline.process(frame, step.mFrame), sepiaOf(frame, step.mAmount)), 2)
            << "frame " << step.mFrame;
    gst_object_unref(control);
    gst_object_unref(effect);
}

TEST(EffectPipelineTest, FollowsASizeChangeMidStream)
{
    SteppedPipeline pipeline(std::string(kIn) + "ffgl-invert" + kOut);
    int index = 0;
    for (const auto& [width, height] : {std::pair{320u, 240u}, {200u, 120u}, {320u, 240u}}) {
        const Image frame = asymmetricFrame(width, height);
        const Image drawn = pipeline.process(frame, index++);
        ASSERT_FALSE(pipeline.error().any()) << pipeline.error().mMessage;
        EXPECT_EQ(drawn.mWidth, width);
        EXPECT_EQ(drawn.mHeight, height);
        EXPECT_LE(maxDifference(drawn, inverted(frame)), 1) << width << "x" << height;
    }
}

}  // namespace
}  // namespace gst_test
