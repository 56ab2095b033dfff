// ISF files through the real plugin and Mesa: what each IMG_ function and
// built-in gives, pixel for pixel and on padded textures; the inputs as the
// host's parameters; a generator as a source; errors in the file's own
// lines; and what waits for a later version, refused by name.
#include <gmock/gmock.h>

#include <cmath>
#include <ctime>

#include "PipelineFixture.h"

namespace pipeline_test {
namespace {

using testing::HasSubstr;

// Header lines of a filter with one input of every kind a parameter takes.
const std::string kFilterHeader =
    "/*{ \"DESCRIPTION\": \"the test's filter\", \"CREDIT\": \"by the tests\", \"INPUTS\": [\n"
    "  {\"NAME\": \"inputImage\", \"TYPE\": \"image\"},\n"
    "  {\"NAME\": \"amount\", \"LABEL\": \"Amount\", \"TYPE\": \"float\", \"DEFAULT\": 2, \"MIN\": 0, \"MAX\": 4},\n"
    "  {\"NAME\": \"on\", \"TYPE\": \"bool\", \"DEFAULT\": false},\n"
    "  {\"NAME\": \"hit\", \"TYPE\": \"event\"},\n"
    "  {\"NAME\": \"mode\", \"TYPE\": \"long\", \"VALUES\": [10, 20, 30], \"LABELS\": [\"ten\", \"twenty\", \"thirty\"],"
    " \"DEFAULT\": 20},\n"
    "  {\"NAME\": \"spot\", \"TYPE\": \"point2D\"},\n"
    "  {\"NAME\": \"tint\", \"TYPE\": \"color\", \"DEFAULT\": [0.2, 0.4, 0.6, 0.8]}\n"
    "]}*/\n";  // nine lines

const std::string kGeneratorHeader = "/*{ \"INPUTS\": [{\"NAME\": \"level\", \"TYPE\": \"float\", \"DEFAULT\": 0.5}] }*/\n";

// Base of the tests here. loadIsf puts the files in place and loads a plugin, and the test then
// makes an instance at a viewport size and passes its handle to frame or centre. Both draw with a
// filter, as they always supply an input. Tests of generators use the renderer directly with an
// empty span.
class IsfTest : public PipelineTest {
protected:
    // A plugin whose INI names pFile, written as pText (and pVertex as the
    // .vs beside it when given).
    ffglhost::PluginLibrary& loadIsf(const std::string& pText, const std::string& pVertex = "",
                                     const std::string& pFile = "effect.fs")
    {
        // Written before loading, as the plugin's type and parameters are known before there is an
        // instance. Tests may write the file again later to see what a further instance makes of
        // it.
        writeFile(pFile, pText);
        // The vertex shader is found by its name alone: effect.fs gets effect.vs beside it, and
        // the INI doesn't mention it. With an empty pVertex no file is written.
        if (!pVertex.empty()) writeFile(std::filesystem::path(pFile).replace_extension(".vs").string(), pVertex);
        ffglhost::PluginLibrary& plugin =
            loadPlugin("Isf", "plugin.id = TISF\nplugin.name = Isf Test\nshader.isf = " + pFile + "\n");
        EXPECT_TRUE(plugin.initialise());
        return plugin;
    }

    // One frame of pInput in a texture of pHardware (0: the image's size) at
    // a viewport of pView.
    Image frame(ffglhost::PluginLibrary& pPlugin, Word pHandle, const Image& pInput, std::uint32_t pViewWidth,
                std::uint32_t pViewHeight, std::uint32_t pHardwareWidth = 0, std::uint32_t pHardwareHeight = 0)
    {
        // Whatever the image leaves of a larger texture is magenta, a colour the tests can
        // recognise if a lookup strays out of the image.
        ffglhost::InputTexture texture(pInput, pHardwareWidth, pHardwareHeight, Rgba{255, 0, 255, 255});
        ffglhost::FrameRenderer renderer(*mContext, pViewWidth, pViewHeight);
        // A failed frame is recorded but doesn't end the test, because a function that returns an
        // Image can't use ASSERT. The pixels are read in either case.
        EXPECT_TRUE(renderer.renderFrame(pPlugin, pHandle, texture));
        EXPECT_TRUE(renderer.pluginGLErrors().empty());
        return renderer.readPixels();
    }

    // The centre pixel of a frame of a black 16x8 input at a 64x32 viewport.
    Rgba centre(ffglhost::PluginLibrary& pPlugin, Word pHandle)
    {
        return frame(pPlugin, pHandle, Image::filled(16, 8, Rgba{0, 0, 0, 255}), 64, 32).at(32, 16);
    }

    // Returns int, so that a failed comparison prints a number and not a character. Where the
    // value goes into an Rgba in braces it has to be cast, since that would be a narrowing
    // conversion.
    static int byteOf(double pUnit) { return static_cast<int>(std::lround(pUnit * 255.0)); }
};

// One way of reading the input at the current fragment. Every expression must give the plain pixel
// when image and viewport have the same size, as all cases share one test body.
struct LookupCase {
    const char* mName;
    const char* mColour;  // the fragment's colour, an expression of the input
};

// Puts the case's name into GoogleTest's messages instead of the struct's bytes, which are only
// pointers.
void PrintTo(const LookupCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class IsfLookupTest : public IsfTest, public testing::WithParamInterface<LookupCase> {};

// A 16x8 pattern in a 32x32 texture padded with magenta: at the image's own
// size every lookup gives each pixel exactly, and at a viewport twice as
// large, drawn over it, no pixel ever shows the padding.
TEST_P(IsfLookupTest, GivesTheImagePixelForPixelAndNeverItsPadding)
{
    // The case's expression becomes the whole of main, so a macro that expands to something
    // invalid fails at the instance below, with the alert's text printed.
    ffglhost::PluginLibrary& plugin =
        loadIsf(kFilterHeader + "void main() { gl_FragColor = " + GetParam().mColour + "; }\n");
    const Image pattern = makePattern(16, 8);
    // At equal sizes each fragment's centre falls on a texel's centre, where nearest and linear
    // filtering agree. That is why a difference of 0 can be asked for.
    const Word exact = instantiate(plugin, 16, 8);
    ASSERT_NE(exact, FF_FAIL) << describeAlerts();
    EXPECT_EQ(maxDifference(frame(plugin, exact, pattern, 16, 8, 32, 32), pattern), 0);

    // A second instance of the same plugin, as the viewport size is given when an instance is
    // made. The first is still alive, so the two must not disturb each other.
    const Word larger = instantiate(plugin, 32, 16);
    ASSERT_NE(larger, FF_FAIL) << describeAlerts();
    // The last column samples at 31.5 / 32 * 16 = 15.75, past the centre of the image's last texel
    // at 15.5. There a linear filter reaches for texel 16, the first of the padding, unless the
    // lookup is held inside the image.
    const Image scaled = frame(plugin, larger, pattern, 32, 16, 32, 32);
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 32; ++x) {
            const Rgba pixel = scaled.at(x, y);
            // The padding is magenta; the pattern's blue is never 255 with
            // its green at 0 and its red at 255 too.
            ASSERT_FALSE(pixel.mR > 250 && pixel.mG < 5 && pixel.mB > 250) << x << "," << y;
        }
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

// The cases cover both prefixes of the normalised coordinate, isf_ and vv_, the optional bias and
// the two units: NORM lookups take 0..1, while IMG_PIXEL takes pixels. Hence the factor IMG_SIZE,
// and the division of gl_FragCoord by RENDERSIZE, which keeps the last case right at twice the
// size.
INSTANTIATE_TEST_SUITE_P(
    Functions, IsfLookupTest,
    testing::Values(LookupCase{"ThisPixel", "IMG_THIS_PIXEL(inputImage)"},
                    LookupCase{"ThisNormPixel", "IMG_THIS_NORM_PIXEL(inputImage)"},
                    LookupCase{"NormThisPixel", "IMG_NORM_THIS_PIXEL(inputImage)"},
                    LookupCase{"NormPixel", "IMG_NORM_PIXEL(inputImage, isf_FragNormCoord)"},
                    LookupCase{"NormPixelWithBias", "IMG_NORM_PIXEL(inputImage, vv_FragNormCoord, 0.0)"},
                    LookupCase{"PixelAtItsSize", "IMG_PIXEL(inputImage, isf_FragNormCoord * IMG_SIZE(inputImage))"},
                    // Far outside the image: its edge, as clamped textures show.
                    LookupCase{"BeyondTheEdges", "IMG_NORM_PIXEL(inputImage, (isf_FragNormCoord - 0.5) * 64.0 + 0.5) * "
                                                 "0.0 + IMG_THIS_PIXEL(inputImage)"},
                    LookupCase{"PixelsAtFragCoord", "IMG_PIXEL(inputImage, gl_FragCoord.xy * IMG_SIZE(inputImage) / "
                                                    "RENDERSIZE)"}),
    [](const testing::TestParamInfo<LookupCase>& pInfo) { return std::string(pInfo.param.mName); });

// The coordinates run from -1 to 2, so the image covers only the middle third of the output. The
// first pixel samples at 0.5 / 12 * 3 - 1 = -0.875 and the last at 1.875.
TEST_F(IsfTest, SamplesTheEdgeBeyondTheImageNotThePadding)
{
    ffglhost::PluginLibrary& plugin = loadIsf(
        kFilterHeader + "void main() { gl_FragColor = IMG_NORM_PIXEL(inputImage, isf_FragNormCoord * 3.0 - 1.0); }\n");
    const Word handle = instantiate(plugin, 12, 12);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    // The 4x4 image sits in a 16x16 texture. Without clamping to the image, 1.875 * 4 = 7.5 would
    // land well inside the magenta, and the texture's own edge mode would not help, as that edge
    // is at 16.
    Image image = Image::filled(4, 4, Rgba{0, 200, 0, 255});
    const Image drawn = frame(plugin, handle, image, 12, 12, 16, 16);
    // The corners lie beyond the image: they show its green edge.
    for (const auto& [x, y] : {std::pair{0u, 0u}, {11u, 0u}, {0u, 11u}, {11u, 11u}})
        EXPECT_EQ(drawn.at(x, y), (Rgba{0, 200, 0, 255})) << x << "," << y;
}

// Packs several built-ins into one pixel and draws two frames. The second frame is needed because
// the time difference and the frame index are both 0 in the first.
TEST_F(IsfTest, SetsTheBuiltInsForEachFrame)
{
    // Red: RENDERSIZE.x / 256; green: image width / 64; blue: TIMEDELTA
    // (0 at the first frame) + PASSINDEX; alpha: isf_FragNormCoord.x.
    ffglhost::PluginLibrary& plugin = loadIsf(
        kFilterHeader +
        "void main() {\n"
        "  gl_FragColor = vec4(RENDERSIZE.x / 256.0, IMG_SIZE(inputImage).x / 64.0,\n"
        "                      TIMEDELTA + float(PASSINDEX) + float(FRAMEINDEX) * 0.25, isf_FragNormCoord.x);\n"
        "}\n");
    const Word handle = instantiate(plugin, 64, 32);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    // The clock starts at 1.0 and not at 0, so a first TIMEDELTA taken from zero would show up in
    // blue.
    ASSERT_TRUE(plugin.setTime(handle, 1.0));
    // The image is 16 wide in a texture of 32, which tells whether IMG_SIZE gives the image or the
    // texture: green is 16 / 64, not 32 / 64. The pixel is the last in its row, so its normalised
    // x is 63.5 / 64, the centre of the pixel and not its edge.
    const Rgba first = frame(plugin, handle, Image::filled(16, 8, Rgba{0, 0, 0, 255}), 64, 32, 32, 32).at(63, 31);
    EXPECT_EQ(first.mR, byteOf(64.0 / 256.0));
    EXPECT_EQ(first.mG, byteOf(16.0 / 64.0));
    EXPECT_EQ(first.mB, 0);
    EXPECT_EQ(first.mA, byteOf(63.5 / 64.0));
    ASSERT_TRUE(plugin.setTime(handle, 1.25));
    const Rgba second = centre(plugin, handle);
    // Two quarters add up to 0.5, byte 128: one is the step from 1.0 to 1.25, the other is frame
    // index 1 times 0.25. If either stayed at 0, blue would be 64.
    EXPECT_EQ(second.mB, byteOf(0.25 + 0.25));
}

// Images here have row 0 at the top, while the shader's y grows upwards. Row 7 is therefore the
// bottom, with y = 0.5 / 8 = 1 / 16, byte 16, and row 0 has 15 / 16, byte 239.
TEST_F(IsfTest, NormalisedCoordinatesStartAtTheBottomLeft)
{
    ffglhost::PluginLibrary& plugin =
        loadIsf(kGeneratorHeader + "void main() { gl_FragColor = vec4(isf_FragNormCoord, 0.0, 1.0); }\n");
    const Word handle = instantiate(plugin, 8, 8);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    ffglhost::FrameRenderer renderer(*mContext, 8, 8);
    ASSERT_TRUE(renderer.renderFrame(plugin, handle, std::span<const ffgl::TextureStruct>()));
    const Image drawn = renderer.readPixels();
    EXPECT_EQ(drawn.at(0, 7), (Rgba{static_cast<std::uint8_t>(byteOf(1 / 16.0)), static_cast<std::uint8_t>(byteOf(1 / 16.0)), 0, 255}));
    EXPECT_EQ(drawn.at(7, 0), (Rgba{static_cast<std::uint8_t>(byteOf(15 / 16.0)), static_cast<std::uint8_t>(byteOf(15 / 16.0)), 0, 255}));
}

TEST_F(IsfTest, GivesTheLocalDate)
{
    // Each part of the date is scaled to fit a colour byte. The year is counted from 2000, and the
    // seconds of the day are divided by the 86400 that a day has.
    ffglhost::PluginLibrary& plugin = loadIsf(
        kGeneratorHeader + "void main() { gl_FragColor = vec4((DATE.x - 2000.0) / 255.0, DATE.y / 255.0, DATE.z / 255.0, "
                           "DATE.w / 86400.0); }\n");
    const Word handle = instantiate(plugin, 4, 4);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    // Read just before the frame, so the shader's time is the same or slightly later. One step of
    // the alpha byte is 86400 / 255, about 339 seconds, and the tolerance of 1 covers a change of
    // step in between.
    const std::time_t now = std::time(nullptr);
    ffglhost::FrameRenderer renderer(*mContext, 4, 4);
    ASSERT_TRUE(renderer.renderFrame(plugin, handle, std::span<const ffgl::TextureStruct>()));
    const Rgba date = renderer.readPixels().at(1, 1);
    // localtime returns a pointer to storage that the library reuses, so the result is copied at
    // once.
    const std::tm local = *std::localtime(&now);
    EXPECT_EQ(date.mR, local.tm_year + 1900 - 2000);
    // tm_mon counts from 0 but DATE.y from 1, hence the added one. tm_year above likewise counts
    // from 1900.
    EXPECT_EQ(date.mG, local.tm_mon + 1);
    EXPECT_EQ(date.mB, local.tm_mday);
    EXPECT_NEAR(date.mA, byteOf((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0), 1);
}

TEST_F(IsfTest, TheInputsAreTheHostsParametersInFileOrder)
{
    // The shader uses none of the inputs, and they still have to appear: the list comes from the
    // header and not from what the body reads.
    ffglhost::PluginLibrary& plugin = loadIsf(kFilterHeader + "void main() { gl_FragColor = vec4(0.0); }\n");
    EXPECT_EQ(plugin.getInfo()->PluginType, ffgl::FF_EFFECT);
    EXPECT_EQ(plugin.getPluginCaps(ffgl::Capability::MinimumInputFrames), 1u);
    EXPECT_STREQ(plugin.getExtendedInfo()->Description, "the test's filter");
    EXPECT_STREQ(plugin.getExtendedInfo()->About, "by the tests");
    // Seven inputs become ten parameters: the image gives none, the point two and the colour four.
    // The amount goes by its LABEL, the others by their NAME. Other tests address parameters by
    // these positions, such as 3 for mode and 6 for the colour's red, so a change to the header's
    // order moves them.
    const std::vector<std::pair<std::string, Word>> expected = {
        {"Amount", ffgl::FF_TYPE_STANDARD}, {"on", ffgl::FF_TYPE_BOOLEAN}, {"hit", ffgl::FF_TYPE_EVENT},
        {"mode", ffgl::FF_TYPE_STANDARD},   {"spot x", ffgl::FF_TYPE_XPOS}, {"spot y", ffgl::FF_TYPE_YPOS},
        {"tint r", ffgl::FF_TYPE_RED},      {"tint g", ffgl::FF_TYPE_GREEN}, {"tint b", ffgl::FF_TYPE_BLUE},
        {"tint a", ffgl::FF_TYPE_ALPHA}};
    // Must stop the test when it fails, because the loop below asks for every expected index.
    ASSERT_EQ(plugin.getNumParameters(), expected.size());
    for (std::uint32_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(plugin.getParameterName(i), expected[i].first);
        EXPECT_EQ(plugin.getParameterType(i), expected[i].second) << expected[i].first;
    }
    const Word handle = instantiate(plugin, 64, 32);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    // The display is in the file's own units: the default 2 in a range of 0 to 4 shows as 2, not
    // as the normalised 0.5. A long shows the label of its value, so 20 reads twenty.
    EXPECT_EQ(plugin.getParameterDisplay(handle, 0), "2");
    EXPECT_EQ(plugin.getParameterDisplay(handle, 3), "twenty");
    ASSERT_TRUE(plugin.setParameter(handle, 3, 1.0f));
    EXPECT_EQ(plugin.getParameterDisplay(handle, 3), "thirty");
    // A point without a range is in pixels of the viewport.
    ASSERT_TRUE(plugin.setParameter(handle, 4, 0.25f));
    // A quarter of the 64-pixel width is 16, so the text depends on the viewport this instance was
    // made with.
    EXPECT_EQ(plugin.getParameterDisplay(handle, 4), "16");
    EXPECT_EQ(plugin.getParameterDisplay(handle, 8), "0.6");
}

struct ParameterCase {
    const char* mName;
    const char* mColour;                                  // of the inputs
    // Pairs of parameter index and value. An index counts parameters, not inputs, so the two
    // halves of the point are 4 and 5. An empty list leaves the header's defaults in place.
    std::vector<std::pair<std::uint32_t, float>> mSet;  // normalised values sent before the frame
    std::array<double, 4> mExpected;                      // in 0..1
};

void PrintTo(const ParameterCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class IsfParameterTest : public IsfTest, public testing::WithParamInterface<ParameterCase> {};

// Sends normalised values, draws one frame and compares the centre pixel. The expected numbers are
// therefore in the shader's units after each case's own scaling down to 0..1.
TEST_P(IsfParameterTest, ReachesTheShaderInItsUnits)
{
    ffglhost::PluginLibrary& plugin =
        loadIsf(kFilterHeader + "void main() { gl_FragColor = " + GetParam().mColour + "; }\n");
    const Word handle = instantiate(plugin, 64, 32);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    // Values belong to an instance, so they can only be set once there is a handle, and they must
    // be in place before the frame is drawn.
    for (const auto& [index, value] : GetParam().mSet) ASSERT_TRUE(plugin.setParameter(handle, index, value));
    const Rgba pixel = centre(plugin, handle);
    EXPECT_EQ(pixel.mR, byteOf(GetParam().mExpected[0]));
    EXPECT_EQ(pixel.mG, byteOf(GetParam().mExpected[1]));
    EXPECT_EQ(pixel.mB, byteOf(GetParam().mExpected[2]));
    EXPECT_EQ(pixel.mA, byteOf(GetParam().mExpected[3]));
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

// An amount of 0.25 in 0..4 reaches the shader as 1, shown as 0.25. The long's three values sit at
// 0, 0.5 and 1, so 0.2 goes to the first, 10. The point gives 0.5 * 64 = 32 across and 1.0 * 32 =
// 32 up, which is why both channels expect the same. The colour case sets red alone and keeps
// three defaults.
INSTANTIATE_TEST_SUITE_P(
    Kinds, IsfParameterTest,
    testing::Values(
        ParameterCase{"Defaults", "vec4(amount / 4.0, on ? 1.0 : 0.0, float(mode) / 100.0, 1.0)", {}, {0.5, 0, 0.2, 1}},
        ParameterCase{"FloatInItsRange", "vec4(amount / 4.0, 0.0, 0.0, 1.0)", {{0, 0.25f}}, {0.25, 0, 0, 1}},
        ParameterCase{"BoolSwitchedOn", "vec4(on ? 1.0 : 0.0, 0.0, 0.0, 1.0)", {{1, 1.0f}}, {1, 0, 0, 1}},
        ParameterCase{"EventTriggered", "vec4(hit ? 1.0 : 0.0, 0.0, 0.0, 1.0)", {{2, 1.0f}}, {1, 0, 0, 1}},
        ParameterCase{"LongSteppedToTheNearestValue", "vec4(float(mode) / 100.0, 0.0, 0.0, 1.0)", {{3, 0.2f}},
                      {0.1, 0, 0, 1}},
        ParameterCase{"PointInPixels", "vec4(spot / vec2(256.0), 0.0, 1.0)", {{4, 0.5f}, {5, 1.0f}},
                      {32.0 / 256.0, 32.0 / 256.0, 0, 1}},
        ParameterCase{"ColourOfFourParameters", "tint", {{6, 1.0f}}, {1, 0.4, 0.6, 0.8}}),
    [](const testing::TestParamInfo<ParameterCase>& pInfo) { return std::string(pInfo.param.mName); });

// The event is sent once and two frames follow without another call from the host. The second has
// to be black, so the plugin itself ends the event after a frame.
TEST_F(IsfTest, AnEventLastsOneFrame)
{
    ffglhost::PluginLibrary& plugin =
        loadIsf(kFilterHeader + "void main() { gl_FragColor = vec4(hit ? 1.0 : 0.0, 0.0, 0.0, 1.0); }\n");
    const Word handle = instantiate(plugin, 64, 32);
    ASSERT_NE(handle, FF_FAIL);
    ASSERT_TRUE(plugin.setParameter(handle, 2, 1.0f));
    EXPECT_EQ(centre(plugin, handle).mR, 255);
    // This draws a second frame with the same instance; each call of centre advances it by one, so
    // the order of these two checks matters.
    EXPECT_EQ(centre(plugin, handle).mR, 0);
}

TEST_F(IsfTest, AGeneratorIsASourceThatDrawsWithoutAnInput)
{
    ffglhost::PluginLibrary& plugin =
        loadIsf(kGeneratorHeader + "void main() { gl_FragColor = vec4(level, 0.25, 0.0, 1.0); }\n");
    // With no image among its inputs, the file makes the plugin a source, and both input counts
    // must then be 0.
    EXPECT_EQ(plugin.getInfo()->PluginType, ffgl::FF_SOURCE);
    EXPECT_EQ(plugin.getPluginCaps(ffgl::Capability::MinimumInputFrames), 0u);
    EXPECT_EQ(plugin.getPluginCaps(ffgl::Capability::MaximumInputFrames), 0u);
    const Word handle = instantiate(plugin, 8, 8);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    ffglhost::FrameRenderer renderer(*mContext, 8, 8);
    // The empty span is a frame without input textures. The helper frame can't be used here, as it
    // always passes one.
    ASSERT_TRUE(renderer.renderFrame(plugin, handle, std::span<const ffgl::TextureStruct>()));
    EXPECT_EQ(renderer.readPixels().at(4, 4), (Rgba{128, 64, 0, 255}));
}

// The varying is declared in both files and carries a value only the vertex shader computes, so
// the default vertex stage could not give this picture. vv_vertShaderInit comes first in main,
// since the line after it reads the coordinate it sets up.
TEST_F(IsfTest, UsesTheVertexShaderBesideTheFile)
{
    ffglhost::PluginLibrary& plugin = loadIsf(
        kGeneratorHeader + "varying vec2 shifted;\nvoid main() { gl_FragColor = vec4(shifted, 0.0, 1.0); }\n",
        "varying vec2 shifted;\nvoid main() {\n  vv_vertShaderInit();\n  shifted = isf_FragNormCoord.yx * level;\n}\n");
    const Word handle = instantiate(plugin, 8, 8);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    ffglhost::FrameRenderer renderer(*mContext, 8, 8);
    ASSERT_TRUE(renderer.renderFrame(plugin, handle, std::span<const ffgl::TextureStruct>()));
    // The bottom-right pixel: x near 1, y near 0, swapped and halved.
    EXPECT_EQ(renderer.readPixels().at(7, 7), (Rgba{static_cast<std::uint8_t>(byteOf(0.5 / 16.0)),
                                                    static_cast<std::uint8_t>(byteOf(0.5 * 15 / 16.0)), 0, 255}));
}

// The core profile has no gl_FragColor, so the shader declares its own output. The version line
// follows the header, which GLSL accepts because only comments and blank space may stand before
// it.
TEST_F(IsfTest, HonoursTheFilesVersionCoreProfileIncluded)
{
    ffglhost::PluginLibrary& plugin = loadIsf(
        kGeneratorHeader + "#version 330 core\nout vec4 colour;\nvoid main() { colour = vec4(level, 1.0, 0.0, 1.0); }\n");
    const Word handle = instantiate(plugin, 8, 8);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    ffglhost::FrameRenderer renderer(*mContext, 8, 8);
    ASSERT_TRUE(renderer.renderFrame(plugin, handle, std::span<const ffgl::TextureStruct>()));
    // Every pixel, corners included: the quad's corners came through the
    // attribute.
    EXPECT_EQ(renderer.readPixels().at(0, 0), (Rgba{128, 255, 0, 255}));
    // The opposite corner. Together with the one above it shows that the quad spans the whole
    // viewport, with level at its default of 0.5 giving red 128.
    EXPECT_EQ(renderer.readPixels().at(7, 7), (Rgba{128, 255, 0, 255}));
}

TEST_F(IsfTest, ACompileErrorNamesTheFileAndItsOwnLine)
{
    // Line 11 of effect.fs, after the nine of the header.
    ffglhost::PluginLibrary& plugin =
        loadIsf(kFilterHeader + "void main() {\n  gl_FragColor = undeclaredThing;\n}\n");
    // The header is sound, so loading succeeded; the body is compiled only for an instance, and
    // that is where the failure and its alert appear.
    EXPECT_EQ(instantiate(plugin), FF_FAIL);
    ASSERT_EQ(mAlerts.alerts().size(), 1u) << describeAlerts();
    EXPECT_EQ(mAlerts.alerts()[0].mCaption, "effect.fs");
    EXPECT_THAT(mAlerts.alerts()[0].mText, HasSubstr("0:11("));
    EXPECT_THAT(mAlerts.alerts()[0].mText, HasSubstr("undeclaredThing"));
}

TEST_F(IsfTest, AnErrorInTheVertexShaderNamesItsFile)
{
    ffglhost::PluginLibrary& plugin =
        loadIsf(kGeneratorHeader + "void main() { gl_FragColor = vec4(1.0); }\n", "void main() {\n  isf_vertShaderInit()\n}\n");
    EXPECT_EQ(instantiate(plugin), FF_FAIL);
    ASSERT_EQ(mAlerts.alerts().size(), 1u) << describeAlerts();
    EXPECT_EQ(mAlerts.alerts()[0].mCaption, "effect.vs");
    EXPECT_THAT(mAlerts.alerts()[0].mText, HasSubstr("0:3("));
}

// A whole .fs file that can't be used, with the exact caption of its alert and a part of the text.
// The part has to be the one that tells the author what is wrong.
struct RefusalCase {
    const char* mName;
    const char* mText;
    const char* mCaption;
    const char* mSays;
};

void PrintTo(const RefusalCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class IsfRefusalTest : public IsfTest, public testing::WithParamInterface<RefusalCase> {};

// One alert when the plugin loads, naming the file; no instance, and no
// further alert for it.
TEST_P(IsfRefusalTest, AlertsOnceAndBuildsNoInstance)
{
    // loadIsf expects initialise to succeed even for these files: a bad header doesn't stop the
    // plugin from loading, it stops it from making instances.
    ffglhost::PluginLibrary& plugin = loadIsf(GetParam().mText);
    EXPECT_EQ(instantiate(plugin), FF_FAIL);
    // The second attempt is there for the count below: a host may try again, and the user should
    // not get the same alert twice.
    EXPECT_EQ(instantiate(plugin), FF_FAIL);
    ASSERT_EQ(mAlerts.alerts().size(), 1u) << describeAlerts();
    EXPECT_EQ(mAlerts.alerts()[0].mCaption, GetParam().mCaption);
    EXPECT_THAT(mAlerts.alerts()[0].mText, HasSubstr("effect.fs"));
    EXPECT_THAT(mAlerts.alerts()[0].mText, HasSubstr(GetParam().mSays));
}

// Three of the files have no main, as the header is refused before the body matters. In the
// malformed one, column 23 is the end of "TYPE", the string found where a comma was due. A name
// with a space can't be a GLSL identifier, a buffer and an input can't share one, and $WIDTH/
// lacks its right-hand side.
INSTANTIATE_TEST_SUITE_P(
    Files, IsfRefusalTest,
    testing::Values(
        RefusalCase{"MalformedHeader", "/*{\n  \"INPUTS\": [\n    {\"NAME\": \"a\" \"TYPE\": \"float\"}\n  ]\n}*/\n",
                    "Invalid ISF file", "line 3, column 23: syntax error while parsing object"},
        RefusalCase{"UnknownType", "/*{\"INPUTS\": [{\"NAME\": \"a\", \"TYPE\": \"vec3\"}]}*/\n", "Invalid ISF file",
                    "TYPE 'vec3' is unknown"},
        RefusalCase{"NameNoShaderCanUse", "/*{\"INPUTS\": [{\"NAME\": \"my level\", \"TYPE\": \"float\"}]}*/\n",
                    "Invalid ISF file", "input 'my level'"},
        RefusalCase{"BufferNamedLikeAnInput",
                    "/*{\"INPUTS\": [{\"NAME\": \"last\", \"TYPE\": \"float\"}], \"PASSES\": [{\"TARGET\": "
                    "\"last\"}, {}]}*/\nvoid main() {}\n",
                    "Invalid ISF file", "the pass TARGET last has the name of an input"},
        RefusalCase{"MalformedSize",
                    "/*{\"PASSES\": [{\"TARGET\": \"a\", \"WIDTH\": \"$WIDTH/\"}, {}]}*/\nvoid main() {}\n",
                    "Invalid ISF file", "$WIDTH/"}),
    [](const testing::TestParamInfo<RefusalCase>& pInfo) { return std::string(pInfo.param.mName); });

// The header is valid and the fault is in the body: other is not an image the file declares. The
// plugin catches this itself, so the caption is its own and the text quotes the call, where an
// error from the GLSL compiler has the file's name as caption.
TEST_F(IsfTest, AnImageCallWithoutAnImageIsAlertedAtTheInstanceWithItsLine)
{
    ffglhost::PluginLibrary& plugin =
        loadIsf(kFilterHeader + "void main() {\n  gl_FragColor = IMG_PIXEL(other, vec2(0.0));\n}\n");
    EXPECT_EQ(instantiate(plugin), FF_FAIL);
    ASSERT_EQ(mAlerts.alerts().size(), 1u) << describeAlerts();
    EXPECT_EQ(mAlerts.alerts()[0].mCaption, "Invalid ISF file");
    EXPECT_THAT(mAlerts.alerts()[0].mText, HasSubstr("effect.fs: line 11: IMG_PIXEL(other, ...)"));
}

TEST_F(IsfTest, AnEditedBodyShowsInTheNextInstanceButNewInputsNeedAReload)
{
    ffglhost::PluginLibrary& plugin = loadIsf(kGeneratorHeader + "void main() { gl_FragColor = vec4(1.0); }\n");
    const Word first = instantiate(plugin, 4, 4);
    ASSERT_NE(first, FF_FAIL) << describeAlerts();
    // The header stays the same and only the body changes, so the parameters the host already
    // knows still fit.
    writeFile("effect.fs", kGeneratorHeader + "void main() { gl_FragColor = vec4(0.0, level, 0.0, 1.0); }\n");
    // The plugin is not loaded again; the new instance reads the file as it now is. The first
    // instance stays alive meanwhile.
    const Word edited = instantiate(plugin, 4, 4);
    ASSERT_NE(edited, FF_FAIL) << describeAlerts();
    ffglhost::FrameRenderer renderer(*mContext, 4, 4);
    ASSERT_TRUE(renderer.renderFrame(plugin, edited, std::span<const ffgl::TextureStruct>()));
    EXPECT_EQ(renderer.readPixels().at(1, 1), (Rgba{0, 128, 0, 255}));

    // Now the inputs differ from those the plugin gave the host at load. An instance built from
    // this file would have parameters the host doesn't know, so it is refused and the alert says
    // why.
    writeFile("effect.fs", "/*{\"INPUTS\": [{\"NAME\": \"other\", \"TYPE\": \"float\"}]}*/\nvoid main() {}\n");
    EXPECT_EQ(instantiate(plugin, 4, 4), FF_FAIL);
    ASSERT_EQ(mAlerts.alerts().size(), 1u) << describeAlerts();
    EXPECT_EQ(mAlerts.alerts()[0].mCaption, "ISF file changed");
}

TEST_F(IsfTest, AnIniWithShadersBesideTheIsfFileIsRejectedNamingTheLine)
{
    writeFile("effect.fs", kGeneratorHeader + "void main() { gl_FragColor = vec4(1.0); }\n");
    // loadIsf writes a fixed INI, so this test gives its own with a fourth line. The ISF file
    // itself is valid, which leaves the clash between the two keys as the only reason to refuse.
    ffglhost::PluginLibrary& plugin = loadPlugin(
        "Isf", "plugin.id = TISF\nplugin.name = Isf Test\nshader.isf = effect.fs\nshader.fragment = other.frag\n");
    // An INI with such a clash still lets the plugin load; the refusal comes with the instance.
    EXPECT_TRUE(plugin.initialise());
    EXPECT_EQ(instantiate(plugin), FF_FAIL);
    ASSERT_EQ(mAlerts.alerts().size(), 1u) << describeAlerts();
    EXPECT_EQ(mAlerts.alerts()[0].mCaption, "Invalid ini file");
    // The message must name both lines, the one refused and the one it clashes with, counted from
    // 1 in the INI text above.
    EXPECT_THAT(mAlerts.alerts()[0].mText, HasSubstr("line 4: shader.fragment cannot be given with shader.isf (line 3)"));
}

}  // namespace
}  // namespace pipeline_test
