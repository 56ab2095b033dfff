// render --param as a user writes it, with the example pack's effects: a
// value outside what the plugin shows at its ends is refused naming the
// range, a switch takes the words people write, N:NAME counts a chain's
// plugins from 1 and names them when N is wrong, and NAME=FROM:TO moves a
// parameter over the frames, each frame as a render at that value draws it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/RunCommand.h"
#include "../support/ScratchFolder.h"
#include "ffglhost/Image.h"

namespace {

using test_support::CommandRun;
using test_support::describe;
using test_support::ScratchFolder;

// Starts ffgl-host as a separate process for each check and judges it by exit status, standard
// error and the PNG files it leaves. One table of bad --param values must fail with a given
// message. The other tests render the same picture in two ways, by another spelling of a switch or
// by a ramp against single renders, and compare the pixels. Each test writes into a scratch folder
// of its own, while plugins and sample come from the fixed paths below.
const std::string kSepia = PLUGIN_DIR "/Sepia.so";
const std::string kInvert = PLUGIN_DIR "/Invert.so";
const std::string kMirror = PLUGIN_DIR "/Mirror.so";
const std::string kWaveWarp = PLUGIN_DIR "/WaveWarp.so";
const std::string kSample = SOURCE_DIR "/examples/sample.png";

// The build's copies read ./shaders/ below the project's root.
CommandRun tool(std::vector<std::string> pArguments)
{
    // The program itself goes first, so callers list only what follows "ffgl-host".
    pArguments.insert(pArguments.begin(), FFGL_HOST_PATH);
    return test_support::runCommand(pArguments, SOURCE_DIR);
}

int largestDistance(const ffglhost::Image& pActual, const ffglhost::Image& pExpected)
{
    // Channel values run from 0 to 255, so 256 is more than any real difference and fails a
    // comparison that allows 1.
    if (pActual.mPixels.size() != pExpected.mPixels.size()) return 256;
    int worst = 0;
    for (std::size_t i = 0; i < pActual.mPixels.size(); ++i)
        worst = std::max(worst, std::abs(pActual.mPixels[i] - pExpected.mPixels[i]));
    return worst;
}

// One command line that must be refused. The title also becomes the test's name, so it has to be
// unique and made of letters and digits.
struct RefusalCase {
    const char* mTitle;
    std::vector<std::string> mArguments;  // after "ffgl-host"; "@" stands for the output file
    std::string mMessage;                 // part of standard error
};

// GoogleTest finds this overload by the type's namespace and prints the title in place of the raw
// bytes.
void PrintTo(const RefusalCase& pCase, std::ostream* pOut) { *pOut << pCase.mTitle; }

class ParameterRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(ParameterRefusalTest, IsAUsageErrorThatSaysWhatIsAllowed)
{
    const ScratchFolder folder;
    // A copy, because the parameter is const and shared, while the output path differs with each
    // scratch folder. Only an argument that is exactly "@" is replaced; the bench row has none and
    // goes through as it stands.
    std::vector<std::string> arguments = GetParam().mArguments;
    for (std::string& argument : arguments)
        if (argument == "@") argument = folder.file("out.png");
    const CommandRun run = tool(arguments);
    // Status 2 is the usage error; another failure, such as a plugin that does not load, should
    // not pass for a refusal.
    EXPECT_EQ(run.mStatus, 2) << describe(run);
    EXPECT_NE(run.mErr.find(GetParam().mMessage), std::string::npos) << run.mErr;
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.png")));
}

// Ranges are in the units the plugin shows, not normalised ones: waves=0.2 is refused because
// waves runs from 0.5 to 20. A ramp is refused when only one end is outside, as with 2 in 0:2. For
// a chain of two, both 0 and 3 miss, and the message lists the plugins with their numbers and
// paths. The expected texts are fragments, so some rows stop before the paths.
INSTANTIATE_TEST_SUITE_P(
    Values, ParameterRefusalTest,
    testing::Values(
        RefusalCase{"AboveTheRange", {"render", kSepia, "-i", kSample, "-o", "@", "-p", "amount=1.5"},
                    "--param amount=1.5: 1.5 is outside the parameter's range, 0 to 1"},
        RefusalCase{"BelowTheRange", {"render", kWaveWarp, "-i", kSample, "-o", "@", "-p", "waves=0.2"},
                    "--param waves=0.2: 0.2 is outside the parameter's range, 0.5 to 20"},
        RefusalCase{"RampLeavingTheRange", {"render", kSepia, "-i", kSample, "-o", "@", "--frames", "2", "-p",
                                            "amount=0:2"},
                    "--param amount=0:2: 2 is outside the parameter's range, 0 to 1"},
        RefusalCase{"SwitchGivenANumberBetween", {"render", kMirror, "-i", kSample, "-o", "@", "-p", "vertical=0.5"},
                    "--param vertical=0.5: the parameter is a switch; give on, off, true, false, 1 or 0"},
        RefusalCase{"SwitchGivenARamp", {"render", kMirror, "-i", kSample, "-o", "@", "-p", "vertical=0:1"},
                    "--param vertical=0:1: a switch has no values between"},
        RefusalCase{"LinkAfterTheChain", {"render", kSepia, kInvert, "-i", kSample, "-o", "@", "-p", "3:amount=1"},
                    "--param 3:amount=1: N counts the chain's plugins from 1, and the chain has 2 plugins: 1 Sepia (" +
                        kSepia + "), 2 Invert (" + kInvert + ")"},
        RefusalCase{"LinkZero", {"render", kSepia, kInvert, "-i", kSample, "-o", "@", "-p", "0:amount=1"},
                    "--param 0:amount=1: N counts the chain's plugins from 1, and the chain has 2 plugins: 1 Sepia"},
        RefusalCase{"LinkOfAChainOfOne", {"render", kSepia, "-i", kSample, "-o", "@", "-p", "2:amount=1"},
                    "the chain has 1 plugin: 1 Sepia (" + kSepia + ")"},
        RefusalCase{"RampOutsideARender", {"bench", kSepia, "--frames", "1", "--warmup", "0", "-p", "amount=0:1"},
                    "--param amount=0:1: FROM:TO moves a parameter over the frames of a render"}),
    [](const testing::TestParamInfo<RefusalCase>& pInfo) { return pInfo.param.mTitle; });

// true and false set a switch as 1 and 0 (and on and off) do.
TEST(ParameterToolTest, ASwitchTakesTrueAndFalse)
{
    const ScratchFolder folder;
    // Each spelling gets a picture named after it, so all of them can be compared once the loop is
    // done.
    for (const char* value : {"1", "on", "true", "TRUE", "0", "off", "false"}) {
        const CommandRun run = tool({"render", kMirror, "-i", kSample, "-o", folder.file(std::string(value) + ".png"),
                                     "-p", std::string("vertical=") + value});
        ASSERT_EQ(run.mStatus, 0) << value << ": " << describe(run);
    }
    // The numbers 1 and 0 give the two reference pictures that the words are held against.
    const ffglhost::Image on = ffglhost::loadImage(folder.file("1.png"));
    const ffglhost::Image off = ffglhost::loadImage(folder.file("0.png"));
    // Were the two alike, the comparisons below would hold even if the switch did nothing.
    EXPECT_NE(on.mPixels, off.mPixels);
    for (const char* value : {"on", "true", "TRUE"})
        EXPECT_EQ(ffglhost::loadImage(folder.file(std::string(value) + ".png")).mPixels, on.mPixels) << value;
    for (const char* value : {"off", "false"})
        EXPECT_EQ(ffglhost::loadImage(folder.file(std::string(value) + ".png")).mPixels, off.mPixels) << value;
}

// amount=0:1 over five frames: each frame as a render at 0, 0.25, 0.5,
// 0.75 and 1, in a chain too, where 1:amount names Sepia.
TEST(ParameterToolTest, ARampMovesTheParameterFromTheFirstFrameToTheLast)
{
    const ScratchFolder folder;
    // Both ends are included, so five frames make four steps of 0.25.
    const CommandRun ramp = tool({"render", kSepia, "-i", kSample, "-o", folder.file("ramp.png"), "--frames", "5",
                                  "-p", "amount=0:1"});
    ASSERT_EQ(ramp.mStatus, 0) << describe(ramp);
    // This ramp runs downwards, from 1 to 0, with Invert after Sepia, so direction and the link
    // number are tested together.
    const CommandRun chained = tool({"render", kSepia, kInvert, "-i", kSample, "-o", folder.file("chain.png"),
                                     "--frames", "5", "-p", "1:amount=1:0"});
    ASSERT_EQ(chained.mStatus, 0) << describe(chained);
    // Kept as text, since each goes straight into a --param argument.
    const char* const values[] = {"0", "0.25", "0.5", "0.75", "1"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(values[i]);
        // one.png and both.png are overwritten on each pass, so they must be compared before the
        // next one.
        const CommandRun one = tool({"render", kSepia, "-i", kSample, "-o", folder.file("one.png"), "-p",
                                     std::string("amount=") + values[i]});
        ASSERT_EQ(one.mStatus, 0) << describe(one);
        // Read from the end because the chained ramp falls: its second frame, i = 1, is compared
        // with values[3], 0.75. Here amount has no link number and still reaches Sepia.
        const CommandRun both = tool({"render", kSepia, kInvert, "-i", kSample, "-o", folder.file("both.png"), "-p",
                                      std::string("amount=") + values[4 - i]});
        ASSERT_EQ(both.mStatus, 0) << describe(both);
        // Frame files count from 1 with four digits, so i = 0 reads ramp-0001.png. The fixed zeros
        // hold only while i + 1 is a single digit.
        const std::string frame = "-000" + std::to_string(i + 1) + ".png";
        // One level of difference is allowed for rounding, as the ramp's value is computed and the
        // single render's is parsed from text.
        EXPECT_LE(largestDistance(ffglhost::loadImage(folder.file("ramp" + frame)),
                                  ffglhost::loadImage(folder.file("one.png"))),
                  1);
        EXPECT_LE(largestDistance(ffglhost::loadImage(folder.file("chain" + frame)),
                                  ffglhost::loadImage(folder.file("both.png"))),
                  1);
    }
    // The ends differ, so the frames between prove the movement.
    EXPECT_GT(largestDistance(ffglhost::loadImage(folder.file("ramp-0001.png")),
                              ffglhost::loadImage(folder.file("ramp-0005.png"))),
              20);
}

}  // namespace
