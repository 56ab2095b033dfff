// What reaches a shader besides the input texture, read back in pixels: the
// built-in uniforms against what the host sent, and the parameters that the
// INI declares, through the real plugin and Mesa.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>

#include "PipelineFixture.h"

namespace pipeline_test {
namespace {

// The viewport and the input, a 16x8 image in a 32x32 texture, give every
// size uniform a value of its own.
constexpr std::uint32_t kViewWidth = 64;
constexpr std::uint32_t kViewHeight = 32;

// Runs a shader whose output colour is the value under test. A test calls build once, which sets
// mPlugin, and then frame for each frame it needs; frame dereferences mPlugin, so it cannot come
// first.
class ShaderInputsTest : public PipelineTest {
protected:
    // A plugin whose fragment shader writes pColour (a vec4 expression of
    // the uniforms pDeclarations declares) over the whole viewport.
    Word build(const std::string& pDeclarations, const std::string& pColour, const std::string& pIniLines = "")
    {
        // The colour expression is pasted into the source as it is, so it must be valid for the
        // declarations given with it.
        writeFile("inputs.frag", "#version 130\n" + pDeclarations + "\nvoid main() { gl_FragColor = " + pColour + "; }\n");
        ffglhost::PluginLibrary& plugin = loadPlugin("Inputs", iniWith({{"fragment", "inputs.frag"}}) + pIniLines);
        // Google Test's ASSERT macros need a function that returns void, so the helpers here use
        // EXPECT and leave it to the caller to notice a failed handle.
        EXPECT_TRUE(plugin.initialise());
        mPlugin = &plugin;
        const Word handle = instantiate(plugin, kViewWidth, kViewHeight);
        EXPECT_NE(handle, FF_FAIL) << describeAlerts();
        return handle;
    }

    // One frame, and the colour of its centre in 0..255.
    Rgba frame(Word pHandle)
    {
        // The image covers 16/32 = 0.5 of the texture's width and 8/32 = 0.25 of its height. It is
        // plain black, as the shaders here take their colour from uniforms and not from the input.
        ffglhost::InputTexture texture(Image::filled(16, 8, Rgba{0, 0, 0, 255}), 32, 32);
        ffglhost::FrameRenderer renderer(*mContext, kViewWidth, kViewHeight);
        EXPECT_TRUE(renderer.renderFrame(*mPlugin, pHandle, texture));
        EXPECT_TRUE(renderer.pluginGLErrors().empty());
        // The shader writes one colour everywhere, so the centre stands for the whole frame and
        // keeps clear of the edges.
        return renderer.readPixels().at(kViewWidth / 2, kViewHeight / 2);
    }

    // Gives the byte that a channel value in 0..1 is read back as: 0.25 is 63.75 and becomes 64,
    // 0.75 is 191.25 and becomes 191.
    static int byteOf(double pUnit) { return static_cast<int>(std::lround(pUnit * 255.0)); }

    // Set by build and not owned here; null until then.
    ffglhost::PluginLibrary* mPlugin = nullptr;
};

// One uniform and how to show it in the red channel. The expression scales the value below 1,
// because a channel is clamped there and a larger value would look the same as 1.
struct BuiltInCase {
    const char* mName;
    const char* mDeclaration;
    const char* mRed;     // an expression in 0..1
    double mExpected;     // its value at the second frame, host time 1.5 after 1.0
};

// Google Test finds this overload by argument lookup and prints the name of the case instead of
// the bytes of its pointers.
void PrintTo(const BuiltInCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class BuiltInUniformTest : public ShaderInputsTest, public ::testing::WithParamInterface<BuiltInCase> {};

TEST_P(BuiltInUniformTest, CarriesWhatTheHostSent)
{
    const BuiltInCase& c = GetParam();
    const Word handle = build(c.mDeclaration, std::string("vec4(") + c.mRed + ", 0.0, 0.0, 1.0)");
    ASSERT_TRUE(mPlugin->setTime(handle, 1.0));
    frame(handle);
    ASSERT_TRUE(mPlugin->setTime(handle, 1.5));
    EXPECT_NEAR(frame(handle).mR, byteOf(c.mExpected), 1) << c.mRed;
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

// Size cases weigh width and height differently, so swapped values show: RENDERSIZE gives 64/256 +
// 32/1024 = 0.28125, byte 72, while 32 by 64 would give 0.1875, byte 48. IMAGEEXTENT is the
// image's share of the texture, 0.5 x 0.5 + 0.25 = 0.5. The third part of iResolution is 1 and
// adds 0.125.
INSTANTIATE_TEST_SUITE_P(
    Uniforms, BuiltInUniformTest,
    ::testing::Values(BuiltInCase{"TIME", "uniform float TIME;", "TIME / 2.0", 0.75},
                      BuiltInCase{"TIMEDELTA", "uniform float TIMEDELTA;", "TIMEDELTA", 0.5},
                      BuiltInCase{"FRAMEINDEX", "uniform int FRAMEINDEX;", "float(FRAMEINDEX) / 4.0", 0.25},
                      BuiltInCase{"RENDERSIZE", "uniform vec2 RENDERSIZE;", "RENDERSIZE.x / 256.0 + RENDERSIZE.y / 1024.0",
                                  64.0 / 256 + 32.0 / 1024},
                      BuiltInCase{"IMAGESIZE", "uniform vec2 IMAGESIZE;", "IMAGESIZE.x / 64.0 + IMAGESIZE.y / 256.0",
                                  16.0 / 64 + 8.0 / 256},
                      BuiltInCase{"IMAGEEXTENT", "uniform vec2 IMAGEEXTENT;", "IMAGEEXTENT.x * 0.5 + IMAGEEXTENT.y",
                                  0.5 * 0.5 + 0.25},
                      BuiltInCase{"iTime", "uniform float iTime;", "iTime / 2.0", 0.75},
                      BuiltInCase{"iTimeDelta", "uniform float iTimeDelta;", "iTimeDelta", 0.5},
                      BuiltInCase{"iFrame", "uniform int iFrame;", "float(iFrame) / 4.0", 0.25},
                      BuiltInCase{"iResolution", "uniform vec3 iResolution;",
                                  "iResolution.x / 256.0 + iResolution.y / 1024.0 + iResolution.z / 8.0",
                                  64.0 / 256 + 32.0 / 1024 + 1.0 / 8}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

TEST_F(ShaderInputsTest, TimeRunsOnTheInstancesClockUntilTheHostSendsOne)
{
    // The first frame may wait for the shader check, so the time that TIME
    // may have reached is measured, not assumed; two seconds fit a channel.
    const auto before = std::chrono::steady_clock::now();
    const Word handle = build("uniform float TIME; uniform float TIMEDELTA;", "vec4(TIME / 2.0, TIMEDELTA / 2.0, TIME / 200.0, 1.0)");
    frame(handle);
    // Frames until one shows a tenth of a second: waited for, not slept.
    Rgba moving = frame(handle);
    while (moving.mR < byteOf(0.1 / 2.0) && std::chrono::steady_clock::now() - before < std::chrono::seconds(10))
        moving = frame(handle);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_GE(moving.mR, byteOf(0.1 / 2.0) - 1) << "TIME moves with the instance's own clock";
    EXPECT_LE(moving.mR, byteOf(std::min(elapsed, 2.0) / 2.0) + 1) << "TIME counts from the instance, after " << elapsed << " s";
    EXPECT_LE(moving.mG, moving.mR + 1) << "TIMEDELTA is no longer than TIME";

    ASSERT_TRUE(mPlugin->setTime(handle, 100.0));
    EXPECT_NEAR(frame(handle).mB, byteOf(0.5), 1) << "the host's time replaces the clock";
}

// SHADEWEAVERGL_CLOCK=frames:FPS, read when the instance is made: TIME is
// the frame's number over FPS, however long the frames take.
TEST_F(ShaderInputsTest, AFramesClockMovesTheTimeAFrameAtATime)
{
    test_support::setEnvironment("SHADEWEAVERGL_CLOCK", "frames:10");
    const Word handle = build("uniform float TIME; uniform float TIMEDELTA;", "vec4(TIME / 2.0, TIMEDELTA / 2.0, TIME / 200.0, 1.0)");
    test_support::setEnvironment("SHADEWEAVERGL_CLOCK", "");
    for (int number = 0; number < 4; ++number) {
        const Rgba shown = frame(handle);
        EXPECT_EQ(shown.mR, byteOf(number * 0.1 / 2.0)) << "TIME at frame " << number;
        EXPECT_EQ(shown.mG, byteOf(number == 0 ? 0.0 : 0.1 / 2.0)) << "TIMEDELTA at frame " << number;
    }
    ASSERT_TRUE(mPlugin->setTime(handle, 100.0));
    EXPECT_NEAR(frame(handle).mB, byteOf(0.5), 1) << "the host's time replaces the clock";
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(ShaderInputsTest, AUniformOfTheWrongTypeIsLeftAloneWithoutAnOpenGLError)
{
    const Word handle = build("uniform int TIME; uniform vec2 IMAGESIZE; uniform float RENDERSIZE;",
                              "vec4(float(TIME) + RENDERSIZE, IMAGESIZE.x / 64.0, 0.0, 1.0)");
    ASSERT_TRUE(mPlugin->setTime(handle, 3.0));
    const Rgba colour = frame(handle);
    EXPECT_EQ(colour.mR, 0);  // neither TIME nor RENDERSIZE was set
    EXPECT_NEAR(colour.mG, byteOf(0.25), 1);  // IMAGESIZE, of the right type, was
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(ShaderInputsTest, AParameterReachesItsUniformInTheShadersUnits)
{
    const Word handle = build("uniform float gain; uniform bool mono;", "vec4(gain / 4.0, mono ? 1.0 : 0.0, 0.0, 1.0)",
                              "plugin.parameter = float gain 0.5 0 2\nplugin.parameter = bool mono\n");
    EXPECT_NEAR(frame(handle).mR, byteOf(0.5 / 4.0), 1) << "the default";
    ASSERT_TRUE(mPlugin->setParameter(handle, 0, 0.75f));
    ASSERT_TRUE(mPlugin->setParameter(handle, 1, 1.0f));
    const Rgba colour = frame(handle);
    EXPECT_NEAR(colour.mR, byteOf(1.5 / 4.0), 1) << "0 + 0.75 x (2 - 0)";
    EXPECT_EQ(colour.mG, 255);
}

// A switch is on above 0.5 wherever a host's slider stands, as its display
// says, for a float uniform as for a bool one.
TEST_F(ShaderInputsTest, ASwitchGivesAFloatUniformOneOrZero)
{
    const Word handle = build("uniform float lit;", "vec4(lit, 0.0, 0.0, 1.0)", "plugin.parameter = bool lit\n");
    for (const auto& [value, red] : {std::pair{0.958333f, 255}, {0.5f, 0}, {0.25f, 0}, {1.0f, 255}}) {
        ASSERT_TRUE(mPlugin->setParameter(handle, 0, value));
        EXPECT_EQ(frame(handle).mR, red) << value;
    }
}

TEST_F(ShaderInputsTest, AnEventLastsForOneFrame)
{
    const Word handle = build("uniform float flash;", "vec4(flash, 0.0, 0.0, 1.0)", "plugin.parameter = event flash\n");
    EXPECT_EQ(frame(handle).mR, 0);
    ASSERT_TRUE(mPlugin->setParameter(handle, 0, 1.0f));
    EXPECT_EQ(frame(handle).mR, 255);
    EXPECT_EQ(frame(handle).mR, 0);
}

TEST_F(ShaderInputsTest, ADeclaredTableAnswersTheParameterCodes)
{
    const Word handle = build("uniform float size; uniform bool round; uniform float flash; uniform float centre_x;",
                              "vec4(size + (round ? 1.0 : 0.0) + flash + centre_x)",
                              "[plugin]\nparameter = float size 8 1 64\nparameter = bool round 1\n"
                              "parameter = event flash\nparameter = xpos centre_x 0.5\n");
    ASSERT_EQ(mPlugin->getNumParameters(), 4u);
    const struct {
        const char* mName;
        Word mType;
        float mDefault;
        const char* mDisplay;
    } expected[] = {
        {"size", ffgl::FF_TYPE_STANDARD, 7.0f / 63.0f, "8"},
        {"round", ffgl::FF_TYPE_BOOLEAN, 1.0f, "on"},
        {"flash", ffgl::FF_TYPE_EVENT, 0.0f, "0"},
        {"centre_x", ffgl::FF_TYPE_XPOS, 0.5f, "0.5"},
    };
    for (std::uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].mName);
        EXPECT_EQ(mPlugin->getParameterName(i), expected[i].mName);
        EXPECT_EQ(mPlugin->getParameterType(i), expected[i].mType);
        EXPECT_FLOAT_EQ(std::bit_cast<float>(ffgl::low32(mPlugin->getParameterDefault(i))), expected[i].mDefault);
        EXPECT_FLOAT_EQ(std::bit_cast<float>(ffgl::low32(mPlugin->getParameter(handle, i))), expected[i].mDefault);
        EXPECT_EQ(mPlugin->getParameterDisplay(handle, i), expected[i].mDisplay);
    }
    ASSERT_TRUE(mPlugin->setParameter(handle, 0, 1.0f));
    EXPECT_EQ(mPlugin->getParameterDisplay(handle, 0), "64");
    // A switch shows the side its uniform is on, wherever a host's slider is.
    for (const auto& [value, shown] : {std::pair{0.958333f, "on"}, {0.5f, "off"}, {0.0f, "off"}}) {
        ASSERT_TRUE(mPlugin->setParameter(handle, 1, value));
        EXPECT_EQ(mPlugin->getParameterDisplay(handle, 1), shown) << value;
    }
    EXPECT_FLOAT_EQ(std::bit_cast<float>(ffgl::low32(mPlugin->getParameter(handle, 0))), 1.0f);
    EXPECT_EQ(mPlugin->call(ffgl::Code::GetParameterName, 4), FF_FAIL);
    EXPECT_EQ(mPlugin->call(ffgl::Code::GetParameterDisplay, 4, handle), FF_FAIL);
}

}  // namespace
}  // namespace pipeline_test
