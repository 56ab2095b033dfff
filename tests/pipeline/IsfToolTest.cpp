// ISF effects through ffgl-host as a user runs it: a generator rendered
// without an input, and --param taking a long by its label or a number.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../host/RunTool.h"
#include "PipelineFixture.h"

namespace pipeline_test {
namespace {

using host_test::runTool;

// Runs ffgl-host's render command on small ISF shaders and checks the PNG it writes. The fixture
// prepares one plugin whose shader turns its three parameters into the red, green and blue of a
// flat picture, so a single pixel tells which value each parameter had. The first test goes
// through accepted spellings and then one that must be refused. The second brings a shader of its
// own and gives no input image.
class IsfToolTest : public PipelineTest {
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        writeFile("steps.fs",
                  "/*{\"INPUTS\": [{\"NAME\": \"inputImage\", \"TYPE\": \"image\"},\n"
                  "  {\"NAME\": \"steps\", \"LABEL\": \"Steps\", \"TYPE\": \"long\", \"VALUES\": [2, 3, 4, 6, 8],"
                  " \"LABELS\": [\"two\", \"three\", \"four\", \"six\", \"eight\"], \"DEFAULT\": 4},\n"
                  "  {\"NAME\": \"count\", \"TYPE\": \"long\", \"VALUES\": [10, 20, 40, 80], \"DEFAULT\": 10},\n"
                  "  {\"NAME\": \"lit\", \"TYPE\": \"bool\", \"DEFAULT\": false}]}*/\n"
                  "void main() { gl_FragColor = vec4(float(steps) / 8.0, float(count) / 80.0, lit ? 1.0 : 0.0, 1.0); }\n");
        writeFile("shaders/Steps.ini", "plugin.id = TSTP\nplugin.name = Steps\nshader.isf = steps.fs\n");
        // The copy is named after shaders/Steps.ini, which leads it to steps.fs.
        std::filesystem::copy_file(PLUGIN_PATH, mDir / ("Steps" + std::string(test_support::kLibrarySuffix)));
        placeShaderCheckHelper(mDir);
        ffglhost::savePng(Image::filled(8, 8, Rgba{0, 0, 0, 255}), (mDir / "in.png").string());
    }

    // The colour of a render with pSettings, or a failed run.
    test_support::CommandRun render(std::vector<std::string> pSettings)
    {
        std::vector<std::string> arguments = {"render", (mDir / "Steps.so").string(), "-i", (mDir / "in.png").string(),
                                              "-o", (mDir / "out.png").string()};
        for (const std::string& setting : pSettings) {
            arguments.push_back("-p");
            arguments.push_back(setting);
        }
        return runTool(arguments);
    }

    // Any pixel would do, as the shader paints one colour. Each render overwrites out.png, so read
    // it only after checking that the run succeeded, or the picture of an earlier case is taken
    // for this one.
    Rgba rendered() { return ffglhost::loadImage((mDir / "out.png").string()).at(4, 4); }
};

TEST_F(IsfToolTest, ParamTakesALongByItsLabelOrByItsValueAndASwitchAsShownOrAsANumber)
{
    // steps is set through its LABEL, Steps, while count and lit have none and go by NAME. A row
    // without settings expects the defaults 4, 10 and off. Off is the default, so the last two
    // rows first switch lit on: the later setting has to win for blue to return to 0.
    const struct {
        std::vector<std::string> mSettings;
        int mSteps;
        int mCount;
        bool mLit = false;
    } cases[] = {
        {{}, 4, 10},
        {{"Steps=two"}, 2, 10},
        {{"Steps=six"}, 6, 10},
        {{"Steps=eight", "count=40"}, 8, 40},
        // Its values are not evenly spaced: 40 is a step of its own.
        {{"count=40"}, 4, 40},
        {{"count=80"}, 4, 80},
        // The plugin shows a switch as on or off.
        {{"lit=on"}, 4, 10, true},
        {{"lit=1"}, 4, 10, true},
        {{"lit=on", "lit=off"}, 4, 10, false},
        {{"lit=1", "lit=0"}, 4, 10, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.mSettings.empty() ? "defaults" : entry.mSettings.front());
        const test_support::CommandRun run = render(entry.mSettings);
        ASSERT_EQ(run.mStatus, 0) << run.mErr;
        const Rgba colour = rendered();
        // Undoes the shader's scaling: steps 6 gives 6 / 8 * 255 = 191.25, so red is 191, and
        // count 10 gives 31.875, so green is 32. The match is exact, with no tolerance.
        EXPECT_EQ(colour.mR, static_cast<int>(std::lround(entry.mSteps / 8.0 * 255)));
        EXPECT_EQ(colour.mG, static_cast<int>(std::lround(entry.mCount / 80.0 * 255)));
        EXPECT_EQ(colour.mB, entry.mLit ? 255 : 0);
    }
    const test_support::CommandRun refused = render({"Steps=nine"});
    EXPECT_NE(refused.mStatus, 0);
    EXPECT_NE(refused.mErr.find("--param Steps: 'nine' is neither a number nor a value the plugin shows"), std::string::npos)
        << refused.mErr;
}

TEST_F(IsfToolTest, RendersAGeneratorWithoutAnInputAtTheDefaultSize)
{
    // INPUTS is empty, so the shader declares no image, and the run below passes no -i.
    writeFile("flat.fs", "/*{\"INPUTS\": []}*/\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    writeFile("shaders/Flat.ini", "plugin.id = TFLT\nplugin.name = Flat\nshader.isf = flat.fs\n");
    std::filesystem::copy_file(PLUGIN_PATH, mDir / ("Flat" + std::string(test_support::kLibrarySuffix)));
    const test_support::CommandRun run = runTool({"render", (mDir / "Flat.so").string(), "-o", (mDir / "flat.png").string()});
    ASSERT_EQ(run.mStatus, 0) << run.mErr;
    const Image image = ffglhost::loadImage((mDir / "flat.png").string());
    EXPECT_EQ(image.mWidth, 640u);
    EXPECT_EQ(image.mHeight, 360u);
    // The last pixel of the last row shows that the picture fills the whole frame.
    EXPECT_EQ(image.at(639, 359), (Rgba{0, 255, 0, 255}));
}

}  // namespace
}  // namespace pipeline_test
