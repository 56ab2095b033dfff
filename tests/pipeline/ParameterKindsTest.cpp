// The plugin.parameter kinds that step or split, end to end: the INI line,
// the parameters a host sees (their names, types and code 7's text) and
// the uniform the shader gets, read back in pixels.
#include <cmath>

#include "PipelineFixture.h"

namespace pipeline_test {
namespace {

struct KindCase {
    const char* mName;
    const char* mLine;                           // the plugin.parameter value
    const char* mDeclaration;                    // the shader's uniform
    const char* mColour;                         // a vec4 expression of it
    std::vector<std::pair<std::string, Word>> mHostSees;  // each parameter's name and FreeFrame type
    std::pair<std::uint32_t, float> mSet;        // one parameter set to a normalised value
    std::pair<std::uint32_t, const char*> mShown;  // then code 7 of one
    int mRgb[3];                                 // then the centre pixel
};

void PrintTo(const KindCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

class ParameterKindTest : public PipelineTest, public testing::WithParamInterface<KindCase> {};

TEST_P(ParameterKindTest, ReachesTheHostCodeSevenAndTheUniform)
{
    const KindCase& c = GetParam();
    writeFile("kind.frag", std::string("#version 130\n") + c.mDeclaration + "\nvoid main() { gl_FragColor = " +
                               c.mColour + "; }\n");
    ffglhost::PluginLibrary& plugin = loadPlugin(
        "Kinds", iniWith({{"fragment", "kind.frag"}}) + "plugin.parameter = " + c.mLine + "\n");
    ASSERT_TRUE(plugin.initialise()) << describeAlerts();
    ASSERT_EQ(plugin.getNumParameters(), c.mHostSees.size()) << describeAlerts();
    for (std::uint32_t i = 0; i < c.mHostSees.size(); ++i) {
        EXPECT_EQ(plugin.getParameterName(i), c.mHostSees[i].first);
        EXPECT_EQ(plugin.getParameterType(i), c.mHostSees[i].second) << c.mHostSees[i].first;
    }
    const Word handle = instantiate(plugin, 16, 16);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    ASSERT_TRUE(plugin.setParameter(handle, c.mSet.first, c.mSet.second));
    EXPECT_EQ(plugin.getParameterDisplay(handle, c.mShown.first), c.mShown.second);
    ffglhost::InputTexture texture(Image::filled(16, 16, Rgba{0, 0, 0, 255}));
    ffglhost::FrameRenderer renderer(*mContext, 16, 16);
    ASSERT_TRUE(renderer.renderFrame(plugin, handle, texture));
    const Rgba centre = renderer.readPixels().at(8, 8);
    EXPECT_NEAR(centre.mR, c.mRgb[0], 1);
    EXPECT_NEAR(centre.mG, c.mRgb[1], 1);
    EXPECT_NEAR(centre.mB, c.mRgb[2], 1);
    // A uniform of the declared type is set without a word.
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ParameterKindTest,
    testing::Values(
        // 0.75 of the steps 2 to 6 is the fourth, 5.
        KindCase{"Int", "int count 4 2 6", "uniform int count;", "vec4(float(count) / 8.0, 0.0, 0.0, 1.0)",
                 {{"count", ffgl::FF_TYPE_STANDARD}}, {0, 0.75f}, {0, "5"}, {159, 0, 0}},
        KindCase{"ChoiceByLabel", "choice mode Screen Add|Multiply|Screen", "uniform int mode;",
                 "vec4(float(mode) / 4.0, 0.0, 0.0, 1.0)", {{"mode", ffgl::FF_TYPE_STANDARD}}, {0, 0.5f},
                 {0, "Multiply"}, {64, 0, 0}},
        KindCase{"Color", "color tint 1 0.5 0.25", "uniform vec4 tint;", "vec4(tint.rgb, 1.0)",
                 {{"tint r", ffgl::FF_TYPE_RED}, {"tint g", ffgl::FF_TYPE_GREEN}, {"tint b", ffgl::FF_TYPE_BLUE},
                  {"tint a", ffgl::FF_TYPE_ALPHA}},
                 {1, 0.25f}, {1, "0.25"}, {255, 64, 64}},
        // x from 0 to 10, y from -10 to 0: 0.2 of x is 2.
        KindCase{"Point", "point spot 5 -5 0 -10 10 0", "uniform vec2 spot;",
                 "vec4(spot.x / 10.0, -spot.y / 10.0, 0.0, 1.0)",
                 {{"spot x", ffgl::FF_TYPE_XPOS}, {"spot y", ffgl::FF_TYPE_YPOS}}, {0, 0.2f}, {0, "2"}, {51, 128, 0}}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

TEST_F(PipelineTest, ChoiceShowsItsDefaultLabelBeforeAnySetting)
{
    writeFile("kind.frag", "#version 130\nuniform int mode;\nvoid main() { gl_FragColor = vec4(float(mode) / 4.0); }\n");
    ffglhost::PluginLibrary& plugin = loadPlugin(
        "Choice", iniWith({{"fragment", "kind.frag"}}) + "plugin.parameter = choice mode 2 Soft light|Hard light|Screen\n");
    ASSERT_TRUE(plugin.initialise());
    const Word handle = instantiate(plugin, 16, 16);
    ASSERT_NE(handle, FF_FAIL) << describeAlerts();
    EXPECT_EQ(plugin.getParameterDisplay(handle, 0), "Screen");
    ASSERT_TRUE(plugin.setParameter(handle, 0, 0.5f));
    EXPECT_EQ(plugin.getParameterDisplay(handle, 0), "Hard light");
}

}  // namespace
}  // namespace pipeline_test
