// Shadertoy and glslViewer shaders, and the INI's own shaders using the
// built-ins undeclared, through the real plugin and Mesa: known pixels at
// known times and mouse positions, channels and a padded input, sources
// without an input, and compile errors named by each file's own lines.
#include <gmock/gmock.h>

#include <cmath>

#include "PipelineFixture.h"

namespace pipeline_test {
namespace {

using testing::HasSubstr;

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 32;

class ForeignShadersTest : public PipelineTest {
protected:
    // A plugin of pName whose INI gives pShaderLines (key = file) and
    // pExtraLines, with each file written.
    ffglhost::PluginLibrary& loadWith(const std::string& pName,
                                      const std::vector<std::pair<std::string, std::string>>& pFiles,
                                      const std::string& pShaderLines, const std::string& pExtraLines = "")
    {
        for (const auto& [path, text] : pFiles) writeFile(path, text);
        ffglhost::PluginLibrary& plugin = loadPlugin(
            pName, "plugin.id = " + pName.substr(0, 4) + "\nplugin.name = " + pName + "\n" + pShaderLines + pExtraLines);
        EXPECT_TRUE(plugin.initialise());
        return plugin;
    }

    // One frame at kWidth x kHeight: of pInput when given, else none, as a
    // source's.
    Image frame(ffglhost::PluginLibrary& pPlugin, Word pHandle, const Image* pInput = nullptr,
                std::uint32_t pHardwareWidth = 0, std::uint32_t pHardwareHeight = 0)
    {
        ffglhost::FrameRenderer renderer(*mContext, pInput ? pInput->mWidth : kWidth, pInput ? pInput->mHeight : kHeight);
        if (pInput != nullptr) {
            ffglhost::InputTexture texture(*pInput, pHardwareWidth, pHardwareHeight, Rgba{255, 0, 255, 255});
            EXPECT_TRUE(renderer.renderFrame(pPlugin, pHandle, texture));
        } else {
            EXPECT_TRUE(renderer.renderFrame(pPlugin, pHandle, std::span<const ffglhost::InputTexture* const>{}));
        }
        EXPECT_TRUE(renderer.pluginGLErrors().empty());
        return renderer.readPixels();
    }

    static int byteOf(double pUnit) { return static_cast<int>(std::lround(pUnit * 255.0)); }
};

void expectNear(Rgba pGot, const int (&pWanted)[3], const std::string& pWhat)
{
    EXPECT_NEAR(pGot.mR, pWanted[0], 1) << pWhat;
    EXPECT_NEAR(pGot.mG, pWanted[1], 1) << pWhat;
    EXPECT_NEAR(pGot.mB, pWanted[2], 1) << pWhat;
}

// A value a dialect's uniforms give, read at one pixel of the second frame:
// the host's time 1.0 at the first, 1.5 at the second.
struct ValueCase {
    const char* mName;
    const char* mKey;       // shadertoy, glslviewer or fragment
    const char* mText;      // the whole file
    const char* mExtra;     // more INI lines
    std::uint32_t mX, mY;   // the pixel, from the top left
    int mRgb[3];
};

void PrintTo(const ValueCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class DialectValueTest : public ForeignShadersTest, public testing::WithParamInterface<ValueCase> {};

TEST_P(DialectValueTest, GivesTheSitesValuesAtKnownTimes)
{
    const ValueCase& c = GetParam();
    ffglhost::PluginLibrary& plugin =
        loadWith("Values", {{"shader.glsl", c.mText}}, std::string("shader.") + c.mKey + " = shader.glsl\n", c.mExtra);
    // No dialect's reads the host's input: each is a source, drawn without
    // one. The INI's own shaders make an effect, whatever they sample.
    const bool own = std::string(c.mKey) == "fragment";
    ASSERT_NE(plugin.getInfo(), nullptr);
    EXPECT_EQ(plugin.getInfo()->PluginType, own ? ffgl::FF_EFFECT : ffgl::FF_SOURCE);
    const Word handle = instantiate(plugin, kWidth, kHeight);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    const Image input = Image::filled(kWidth, kHeight, Rgba{0, 0, 0, 255});
    ASSERT_TRUE(plugin.setTime(handle, 1.0));
    frame(plugin, handle, own ? &input : nullptr);
    ASSERT_TRUE(plugin.setTime(handle, 1.5));
    const Image second = frame(plugin, handle, own ? &input : nullptr);
    EXPECT_EQ(second.at(c.mX, c.mY).mA, 255);
    expectNear(second.at(c.mX, c.mY), c.mRgb, c.mName);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

#define TOY(body) "void mainImage(out vec4 fragColor, in vec2 fragCoord)\n{\n    fragColor = " body ";\n}\n"
#define VIEWER(body)                                                                                          \
    "#ifdef GL_ES\nprecision mediump float;\n#endif\n\nuniform vec2 u_resolution;\n\nvoid main() {\n"         \
    "    gl_FragColor = " body ";\n}\n"

INSTANTIATE_TEST_SUITE_P(
    Uniforms, DialectValueTest,
    testing::Values(
        // Pixel (10, 5) from the top left is fragCoord (10.5, 26.5).
        ValueCase{"ShadertoyFragCoord", "shadertoy", TOY("vec4(fragCoord / vec2(64.0, 32.0), 0.0, 0.0)"), "", 10, 5,
                  {42, 211, 0}},
        ValueCase{"ShadertoyResolution", "shadertoy", TOY("vec4(iResolution / vec3(256.0, 256.0, 1.0), 0.0)"), "", 0, 0,
                  {64, 32, 255}},
        ValueCase{"ShadertoyClock", "shadertoy", TOY("vec4(iTime / 4.0, iTimeDelta, float(iFrame) / 4.0, 0.0)"), "",
                  3, 3, {96, 128, 64}},
        ValueCase{"ShadertoyFrameRateAndDate", "shadertoy",
                  TOY("vec4(iFrameRate / 4.0, step(2000.0, iDate.x), step(iDate.y, 11.0) * step(iDate.w, 86400.0), 1.0)"),
                  "", 3, 3, {128, 255, 255}},
        // The first point parameter, in pixels: (16, 24) of 64 x 32.
        ValueCase{"ShadertoyMouse", "shadertoy", TOY("vec4(iMouse.xy / vec2(64.0, 32.0), iMouse.zw / vec2(64.0, 32.0))"),
                  "plugin.parameter = point mouse 0.25 0.75\n", 3, 3, {64, 191, 64}},
        ValueCase{"ShadertoyChannelTime", "shadertoy", TOY("vec4(iChannelTime[0] / 4.0, iChannelTime[1], 0.0, 0.0)"),
                  "", 3, 3, {96, 0, 0}},
        ValueCase{"ShadertoyMouseWithoutAPoint", "shadertoy", TOY("vec4(iMouse.xyz, 1.0)"), "", 3, 3, {0, 0, 0}},
        // The site shows the image opaque, whatever alpha it writes.
        ValueCase{"ShadertoyAlpha", "shadertoy", TOY("vec4(0.5, 0.0, 0.0, 0.0)"), "", 3, 3, {128, 0, 0}},
        ValueCase{"GlslViewerFragCoordAndResolution", "glslviewer",
                  VIEWER("vec4(gl_FragCoord.xy / u_resolution, u_resolution.x / 256.0, 1.0)"), "", 10, 5, {42, 211, 64}},
        ValueCase{"GlslViewerClock", "glslviewer", VIEWER("vec4(u_time / 4.0, u_delta, float(u_frame) / 4.0, 1.0)"), "",
                  3, 3, {96, 128, 64}},
        ValueCase{"GlslViewerMouse", "glslviewer", VIEWER("vec4(u_mouse / u_resolution, 0.0, 1.0)"),
                  "plugin.parameter = point mouse 0.5 0.25\n", 3, 3, {128, 64, 0}},
        // GLSL ES: the prelude gives its floats a precision before the file's own statement.
        ValueCase{"GlslViewerEs", "glslviewer",
                  "#version 300 es\nprecision mediump float;\nuniform vec2 u_resolution;\nout vec4 color;\n"
                  "void main() {\n    color = vec4(gl_FragCoord.xy / u_resolution, u_time / 4.0, 1.0);\n}\n",
                  "", 10, 5, {42, 211, 96}},
        ValueCase{"GlslViewerPlatform", "glslviewer",
                  "void main() {\n#if defined(PLATFORM_LINUX) || defined(PLATFORM_WINDOWS)\n"
                  "    gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);\n#else\n    gl_FragColor = vec4(0.0);\n#endif\n}\n",
                  "", 3, 3, {255, 0, 0}},
        // The INI's own shader, with no declaration and no #version.
        ValueCase{"UndeclaredBuiltIns", "fragment",
                  "void main() {\n    gl_FragColor = vec4(TIME / 4.0, RENDERSIZE.x / 256.0, iResolution.y / 256.0, "
                  "1.0);\n}\n",
                  "", 3, 3, {96, 64, 32}},
        ValueCase{"UndeclaredBesideDeclared", "fragment",
                  "#version 130\nuniform float TIME;\nvoid main() {\n    gl_FragColor = vec4(TIME / 4.0, "
                  "float(FRAMEINDEX) / 4.0, 0.0, 1.0);\n}\n",
                  "", 3, 3, {96, 64, 0}}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

// The host's input in a texture larger than the image, as hosts allocate
// them, and one of its own size: the dialects sample it over the whole
// texture, and get the image exactly.
struct InputCase {
    const char* mName;
    const char* mKey;
    const char* mText;
    std::uint32_t mHardwareWidth, mHardwareHeight;
};

void PrintTo(const InputCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class DialectInputTest : public ForeignShadersTest, public testing::WithParamInterface<InputCase> {};

TEST_P(DialectInputTest, ReadsThePaddedInputAsTheImageAlone)
{
    const InputCase& c = GetParam();
    ffglhost::PluginLibrary& plugin =
        loadWith("Input", {{"shader.glsl", c.mText}}, std::string("shader.") + c.mKey + " = shader.glsl\n");
    ASSERT_NE(plugin.getInfo(), nullptr);
    EXPECT_EQ(plugin.getInfo()->PluginType, ffgl::FF_EFFECT);
    const Word handle = instantiate(plugin, 320, 240);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    const Image input = makePattern(320, 240);
    for (int frameNumber = 0; frameNumber < 2; ++frameNumber) {
        const Image output = frame(plugin, handle, &input, c.mHardwareWidth, c.mHardwareHeight);
        EXPECT_LE(maxDifference(output, input), 1) << "frame " << frameNumber;
        EXPECT_EQ(output.at(319, 0), input.at(319, 0));
    }
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DialectInputTest,
    testing::Values(InputCase{"ShadertoyPadded", "shadertoy", TOY("texture(iChannel0, fragCoord / iResolution.xy)"), 512, 256},
                    InputCase{"ShadertoyOwnSize", "shadertoy", TOY("texture(iChannel0, fragCoord / iResolution.xy)"), 0, 0},
                    // A sampler passed to a function, as the site's code does.
                    InputCase{"ShadertoyThroughAFunction", "shadertoy",
                              "vec4 look(sampler2D s, vec2 p) { return textureLod(s, p, 0.0); }\n" TOY(
                                  "look(iChannel0, fragCoord / iChannelResolution[0].xy)"),
                              512, 256},
                    InputCase{"GlslViewerPadded", "glslviewer",
                              "uniform sampler2D u_tex0;\nuniform vec2 u_resolution;\nvoid main() {\n"
                              "    gl_FragColor = texture2D(u_tex0, gl_FragCoord.xy / u_resolution);\n}\n",
                              512, 256},
                    InputCase{"GlslViewerByItsResolution", "glslviewer",
                              "uniform sampler2D u_tex0;\nvoid main() {\n"
                              "    gl_FragColor = texture2D(u_tex0, gl_FragCoord.xy / u_tex0Resolution);\n}\n",
                              512, 256}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

TEST_F(ForeignShadersTest, ChannelImagesAreRepeatedAndAChannelWithoutOneIsTransparent)
{
    Image picture = Image::filled(4, 2, Rgba{0, 0, 255, 255});
    picture.set(0, 0, Rgba{255, 0, 0, 255});  // the top left
    std::filesystem::create_directory(mDir / "images");
    ffglhost::savePng(picture, (mDir / "images" / "picture.png").string());
    // Texel (0, top) at its centre, and one repeat to the right of it; the
    // image's size; iChannel2, named by nothing, transparent black.
    ffglhost::PluginLibrary& plugin = loadWith(
        "Channels",
        {{"toy.glsl", TOY("vec4(texture(iChannel1, vec2(0.125, 0.75)).r * texture(iChannel1, vec2(1.125, 0.75)).r, "
                          "iChannelResolution[1].x / 8.0 + iChannelResolution[1].y / 64.0, "
                          "0.5 + 0.5 * texture(iChannel2, vec2(0.5)).a, 1.0)")}},
        "shader.shadertoy = toy.glsl\nshader.channel1 = images/picture.png\n");
    const Word handle = instantiate(plugin, kWidth, kHeight);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    const int wanted[3] = {255, byteOf(4.0 / 8 + 2.0 / 64), 128};
    expectNear(frame(plugin, handle).at(5, 5), wanted, "channels");
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();

    ffglhost::PluginLibrary& missing = loadWith("Missing", {}, "shader.shadertoy = toy.glsl\nshader.channel2 = none.png\n");
    EXPECT_EQ(instantiate(missing), FF_FAIL);
    ASSERT_EQ(mAlerts.alerts().size(), 1u) << describeAlerts();
    EXPECT_EQ(mAlerts.alerts()[0].mCaption, "Can't open image file");
    EXPECT_THAT(mAlerts.alerts()[0].mText, HasSubstr("none.png\nThere is no file at this path."));
    EXPECT_THAT(mAlerts.alerts()[0].mText, HasSubstr("shader.channel2 names it for iChannel2"));
}

TEST_F(ForeignShadersTest, FragCoordCountsFromTheViewportsCorner)
{
    ffglhost::PluginLibrary& plugin = loadWith(
        "Corner", {{"toy.glsl", TOY("vec4(fragCoord.x < 1.0 ? 1.0 : 0.0, gl_FragCoord.x / 32.0, 0.0, 1.0)")}},
        "shader.shadertoy = toy.glsl\n");
    // The host draws the effect into the right half of its framebuffer.
    const Word handle = plugin.instantiateGL(ffgl::ViewportStruct{32, 0, 32, kHeight});
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    mInstances.emplace_back(&plugin, handle);
    ffglhost::FrameRenderer renderer(*mContext, kWidth, kHeight);
    renderer.beginFrame();
    glViewport(32, 0, 32, static_cast<GLsizei>(kHeight));
    ffgl::ProcessOpenGLStruct record{0, nullptr, renderer.framebuffer()};
    ASSERT_TRUE(plugin.processOpenGL(handle, record));
    const Image output = renderer.readPixels();
    EXPECT_EQ(output.at(32, 4).mR, 255);  // the viewport's first column
    EXPECT_EQ(output.at(33, 4).mR, 0);
    EXPECT_NEAR(output.at(36, 4).mG, byteOf(4.5 / 32), 1);
}

// A compile error is alerted under the file it is in, at that file's line,
// in every dialect.
struct ErrorCase {
    const char* mName;
    std::vector<std::pair<std::string, std::string>> mFiles;
    const char* mShaderLines;
    const char* mCaption;
    const char* mWhere;  // in the log, as Mesa writes it
};

void PrintTo(const ErrorCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class DialectErrorTest : public ForeignShadersTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(DialectErrorTest, NamesTheFileAndItsOwnLine)
{
    const ErrorCase& c = GetParam();
    ffglhost::PluginLibrary& plugin = loadWith("Errors", c.mFiles, c.mShaderLines);
    EXPECT_EQ(instantiate(plugin), FF_FAIL);
    ASSERT_EQ(mAlerts.alerts().size(), 1u) << describeAlerts();
    EXPECT_EQ(mAlerts.alerts()[0].mCaption, c.mCaption);
    EXPECT_THAT(mAlerts.alerts()[0].mText, HasSubstr(c.mWhere)) << mAlerts.alerts()[0].mText;
}

INSTANTIATE_TEST_SUITE_P(
    Logs, DialectErrorTest,
    testing::Values(
        ErrorCase{"OwnShaderWithPrelude",
                  {{"own.frag", "#version 120\n// TIME is declared for it\nvoid main() {\n    gl_FragColor = "
                                "vec4(TIME, nothing, 0.0, 1.0);\n}\n"}},
                  "shader.fragment = own.frag\n", "own.frag", "0:4("},
        ErrorCase{"OwnShaderOfTheWrongType",
                  {{"own.frag", "uniform float TIME;\nvoid main() {\n    vec2 t = TIME;\n    gl_FragColor = vec4(t, 0, 1);\n}\n"}},
                  "shader.fragment = own.frag\n", "own.frag", "0:3("},
        ErrorCase{"ShadertoyImage",
                  {{"common.glsl", "float twice(float x) { return 2.0 * x; }\n"},
                   {"image.glsl", "void mainImage(out vec4 fragColor, in vec2 fragCoord)\n{\n"
                                  "    fragColor = vec4(twice(iTime), missing, 0.0, 1.0);\n}\n"}},
                  "shader.shadertoy = common.glsl\nshader.shadertoy = image.glsl\n", "image.glsl", "0:3("},
        ErrorCase{"ShadertoyCommon",
                  {{"common.glsl", "// helpers\nfloat twice(float x) { return 2.0 * y; }\n"},
                   {"image.glsl", "void mainImage(out vec4 fragColor, in vec2 fragCoord) { fragColor = vec4(1); }\n"}},
                  "shader.shadertoy = common.glsl\nshader.shadertoy = image.glsl\n", "common.glsl", "0:2("},
        ErrorCase{"GlslViewer",
                  {{"viewer.frag", "#ifdef GL_ES\nprecision mediump float;\n#endif\nuniform float u_time;\n\n"
                                   "void main() {\n    gl_FragColor = vec4(u_time, absent);\n}\n"}},
                  "shader.glslviewer = viewer.frag\n", "viewer.frag", "0:7("}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

}  // namespace
}  // namespace pipeline_test
