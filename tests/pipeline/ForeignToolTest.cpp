// Shadertoy and glslViewer shaders through ffgl-host as a user runs them:
// a Shadertoy generator rendered without an input at known times, and what
// check says of their uniforms and their faults.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../host/RunTool.h"
#include "PipelineFixture.h"

namespace pipeline_test {
namespace {

using host_test::runTool;
using testing::HasSubstr;
using testing::Not;

// Unlike the in-process suites, these tests run the command-line tool on a copy of the plugin and
// judge its exit status, its printed text and the images it writes. The fixture supplies the
// per-test folder mDir and writeFile; each test writes its shaders there, calls placeCopy, then
// hands the returned path to runTool.
class ForeignToolTest : public PipelineTest {
protected:
    // Pairs a library with its configuration by name: pName gives both shaders/pName.ini and the
    // library file beside that folder. Use a name once per test, since copy_file throws when the
    // target already exists.
    std::string placeCopy(const std::string& pName, const std::string& pIni)
    {
        writeFile("shaders/" + pName + ".ini", pIni);
        const std::filesystem::path copy = mDir / (pName + std::string(test_support::kLibrarySuffix));
        std::filesystem::copy_file(PLUGIN_PATH, copy);
        placeShaderCheckHelper(mDir);
        return copy.string();
    }
};

TEST_F(ForeignToolTest, RendersAShadertoyGeneratorAtTheFramesTimes)
{
    // Red carries the time and green the column, so one pixel shows both the clock and the
    // coordinates.
    writeFile("shaders/pulse.glsl", "// brightens by a quarter a second\nvoid mainImage(out vec4 fragColor, in vec2 "
                                    "fragCoord)\n{\n    fragColor = vec4(iTime / 4.0, fragCoord.x / iResolution.x, 0.0, "
                                    "1.0);\n}\n");
    const std::string plugin = placeCopy("Pulse", "plugin.id = TPLS\nplugin.name = Pulse\nshader.shadertoy = shaders/pulse.glsl\n");
    const test_support::CommandRun info = runTool({"info", plugin});
    // The shader samples no channel, which is what makes it a source. The text stops at the open
    // bracket, leaving what follows it unchecked.
    EXPECT_THAT(info.mOut, HasSubstr("type         source (1)\nformat       Shadertoy image shader ("));
    // No input image is passed. Three frames at 2 per second fall at 0, 0.5 and 1.0 seconds.
    const test_support::CommandRun run = runTool({"render", plugin, "-o", (mDir / "pulse.png").string(), "--frames", "3", "--fps", "2",
                                 "--size", "40x20"});
    ASSERT_EQ(run.mStatus, 0) << run.mErr;
    for (int frame = 0; frame < 3; ++frame) {
        // Output files are numbered from 1 while frame counts from 0; the fixed "000" prefix suits
        // single-digit numbers only.
        const Image image = ffglhost::loadImage((mDir / ("pulse-000" + std::to_string(frame + 1) + ".png")).string());
        ASSERT_EQ(image.mWidth, 40u);
        // Frame 2 is at 1.0 s: 1.0 / 4 * 255 = 63.75, so red is 64, give or take 1.
        EXPECT_NEAR(image.at(9, 10).mR, std::lround(frame * 0.5 / 4.0 * 255.0), 1) << "frame " << frame;
        // Column 9 has its centre at 9.5, so green is 9.5 / 40 * 255, about 61, in every frame.
        EXPECT_NEAR(image.at(9, 10).mG, std::lround(9.5 / 40.0 * 255.0), 1);
    }
}

TEST_F(ForeignToolTest, AShadertoyShaderInTheSitesDialectPassesTheStrictCheckUnchanged)
{
    ffglhost::savePng(Image::filled(4, 4, Rgba{20, 80, 160, 255}), (mDir / "noise.png").string());
    // PI, rot and hash are used by image.glsl, so this file has to come first in the INI's
    // shadertoy list.
    writeFile("shaders/common.glsl",
              "// Common: shared helpers\nconst float PI = 3.14159265;\n"
              "mat2 rot(float a) { float c = cos(a), s = sin(a); return mat2(c, -s, s, c); }\n"
              "float hash(vec2 p) { uint h = floatBitsToUint(p.x * 17.0 + p.y * 113.0); h ^= h >> 13u; "
              "h *= 0x5bd1e995u; return float(h & 0xffffu) / 65535.0; }\n");
    // Unsigned integers, bitwise operators, round, tanh and textureLod are all absent from GLSL
    // 1.20, so the check passes only if the files are compiled as a later version.
    writeFile("shaders/image.glsl",
              "precision highp float;\n\nvoid mainImage( out vec4 fragColor, in vec2 fragCoord )\n{\n"
              "    vec2 uv = fragCoord / iResolution.xy;\n    vec2 p = rot(PI / 8.0) * (uv - iMouse.xy / iResolution.xy);\n"
              "    int band = int(round(uv.y * 4.0)) & 3;\n    float w = tanh(2.0 * sin(p.x * 6.0 + iTime));\n"
              "    vec3 sea = textureLod(iChannel1, p * 2.0, 0.0).rgb;\n"
              "    fragColor = vec4(mix(sea, vec3(0.1, 0.3, 0.6), 0.5 + 0.5 * w) + 0.05 * float(band) * hash(fragCoord), "
              "1.0);\n}\n");
    const std::string plugin = placeCopy("Sea", "[plugin]\nid = TSEA\nname = Sea\nparameter = point mouse 0.5 0.5\n"
                                                "[shader]\nshadertoy = shaders/common.glsl\nshadertoy = shaders/image.glsl\n"
                                                "channel1 = noise.png\n");
    // With --strict a warning is enough to make the status nonzero, so 0 here also means that
    // nothing was warned of.
    const test_support::CommandRun run = runTool({"check", "--strict", plugin});
    EXPECT_EQ(run.mStatus, 0) << run.mOut << run.mErr;
    EXPECT_THAT(run.mOut, HasSubstr("0 alerts raised\n"));
    // The point that iMouse follows counts as used.
    EXPECT_THAT(run.mErr, Not(HasSubstr("declared, but no shader stage uses")));
}

// One shader covers the three cases: channel 0 gets the host's input, channel 1 a named image and
// channel 2 nothing.
TEST_F(ForeignToolTest, CheckTellsWhatFeedsEachChannelAndWarnsOfOneNothingFeeds)
{
    Image picture = Image::filled(2, 2, Rgba{0, 0, 0, 255});
    ffglhost::savePng(picture, (mDir / "noise.png").string());
    // Each channel and iMouse contributes to the colour; a uniform without effect could be dropped
    // by the GLSL compiler and go missing from the listing.
    writeFile("shaders/mix.glsl", "void mainImage(out vec4 fragColor, in vec2 fragCoord)\n{\n    vec2 uv = fragCoord / "
                                  "iResolution.xy;\n    fragColor = texture(iChannel0, uv) + texture(iChannel1, uv) + "
                                  "texture(iChannel2, uv) + iMouse / 1000.0;\n}\n");
    const std::string plugin = placeCopy("Mix", "plugin.id = TMIX\nplugin.name = Mix\nshader.shadertoy = shaders/mix.glsl\n"
                                                "shader.channel1 = noise.png\nplugin.parameter = point mouse 0.5 0.5\n");
    const test_support::CommandRun run = runTool({"check", plugin});
    EXPECT_EQ(run.mStatus, 0) << run.mOut << run.mErr;
    EXPECT_THAT(run.mOut, HasSubstr("iChannel0  set by the plugin, with the host's input"));
    EXPECT_THAT(run.mOut, HasSubstr("iChannel1  set by the plugin, with the image noise.png (shader.channel1)"));
    EXPECT_THAT(run.mOut, HasSubstr("iChannel2  set by nothing: no image is named for it"));
    EXPECT_THAT(run.mOut, HasSubstr("warning: iChannel2 reads nothing: name an image for it"));
    EXPECT_THAT(run.mOut, HasSubstr("iMouse  set by the plugin, from the first xpos and ypos parameters"));
    EXPECT_THAT(run.mOut, Not(HasSubstr("set by the host's input texture")));
    EXPECT_THAT(run.mOut, HasSubstr("1 uniform warning"));
    // The same plugin passed above with status 0; the one warning about iChannel2 is what turns
    // the strict run into a failure.
    EXPECT_NE(runTool({"check", "--strict", plugin}).mStatus, 0);
}

TEST_F(ForeignToolTest, CheckNamesAParametersUniformOfTheWrongTypeWithBothLines)
{
    writeFile("shaders/tint.frag", "#version 120\n\nuniform vec3 tint;\nvoid main() { gl_FragColor = vec4(tint * TIME, 1.0); }\n");
    const std::string plugin = placeCopy("Tint", "plugin.id = TTNT\nplugin.name = Tint\nshader.fragment = shaders/tint.frag\n"
                                                 "# its colour\nplugin.parameter = color tint 1 1 1\n");
    const test_support::CommandRun run = runTool({"check", plugin});
    EXPECT_THAT(run.mOut, HasSubstr("warning: uniform tint (shaders/tint.frag line 3) is not a vec4, which "
                                   "plugin.parameter (./shaders/Tint.ini line 5) declares it as a color"));
    // TIME, undeclared, is the plugin's: no compile error, no "set by nothing".
    EXPECT_THAT(run.mOut, HasSubstr("TIME  set by the plugin, every frame (built-in)"));
}

TEST_F(ForeignToolTest, CheckQuotesTheLineOfAnErrorInAGlslViewerShader)
{
    writeFile("shaders/grid.frag", "#ifdef GL_ES\nprecision mediump float;\n#endif\n\nuniform vec2 u_resolution;\n"
                                   "void main() {\n    vec2 st = gl_FragCoord.xy / u_resolution;\n"
                                   "    gl_FragColor = vec4(st, nowhere, 1.0);\n}\n");
    const std::string plugin =
        placeCopy("Grid", "plugin.id = TGRD\nplugin.name = Grid\nshader.glslviewer = shaders/grid.frag\n");
    const test_support::CommandRun run = runTool({"check", plugin});
    EXPECT_NE(run.mStatus, 0);
    EXPECT_THAT(run.mOut, HasSubstr("shaders/grid.frag"));
    EXPECT_THAT(run.mOut, HasSubstr("0:8("));
    // The quoted line comes from the user's file, indentation included, under the same number as
    // in the compiler's log.
    EXPECT_THAT(run.mOut, HasSubstr("  8 |     gl_FragColor = vec4(st, nowhere, 1.0);"));
}

}  // namespace
}  // namespace pipeline_test
