// ffgl-host run as a user runs it: each subcommand's output and files, and
// a clear message with its own exit status for each kind of failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>

#include "HostTestSupport.h"
#include "RunTool.h"
#include "ffglhost/Image.h"

namespace {

using ffglhost::Image;
using ffglhost::Rgba;
using host_test::runTool;

::testing::AssertionResult contains(const std::string& pText, const std::string& pPart)
{
    // The failure carries the whole text, so a failing expectation shows what the tool printed and
    // not just "false".
    if (pText.find(pPart) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << pPart << "' is not in:\n" << pText;
}

// Colours each pixel by its place, so that a flipped, shifted or swapped picture does not compare
// equal: pixel (3, 2) has red 27 and green 26. The casts wrap above 255, as at x = 29, where 261
// becomes 5; the small sizes used here still give each column and each row a value of its own.
// pBlue tells one image from another.
Image numberedImage(std::uint32_t pWidth, std::uint32_t pHeight, std::uint8_t pBlue)
{
    Image image = Image::filled(pWidth, pHeight, Rgba{0, 0, pBlue, 255});
    for (std::uint32_t y = 0; y < pHeight; ++y)
        for (std::uint32_t x = 0; x < pWidth; ++x)
            image.set(x, y, Rgba{static_cast<std::uint8_t>(x * 9), static_cast<std::uint8_t>(y * 13), pBlue, 255});
    return image;
}

class ToolTest : public ::testing::Test {
protected:
    // Saves the image and gives back its path, so that a call can stand inside an argument list;
    // the file is complete before the tool starts. A second image under the same name would
    // replace the first.
    std::string input(const std::string& pName, const Image& pImage)
    {
        const std::string path = mDir.file(pName);
        ffglhost::savePng(pImage, path);
        return path;
    }

    // GoogleTest builds a new fixture for each test, so files of one test are not seen by another.
    test_support::ScratchFolder mDir;
};

TEST_F(ToolTest, InfoShowsRecordsCapabilitiesAndParameters)
{
    const test_support::CommandRun run = runTool({"info", PROBE_PATH});
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_TRUE(contains(run.mOut, "HostProbe"));
    EXPECT_TRUE(contains(run.mOut, "HPRB"));
    EXPECT_TRUE(contains(run.mOut, "effect (0)"));
    // The probe's defaults give major 2 and minor 7; a change there has to be made here too.
    EXPECT_TRUE(contains(run.mOut, "version      2.7"));
    EXPECT_TRUE(contains(run.mOut, "OpenGL processing        yes"));
    EXPECT_TRUE(contains(run.mOut, "4  Pass through  (boolean, default 0)"));
}

TEST_F(ToolTest, RenderWritesWhatThePluginDrewAsPng)
{
    const Image image = numberedImage(20, 10, 7);
    const std::string output = mDir.file("out.png");
    const test_support::CommandRun run = runTool({"render", PROBE_PATH, "-i", input("in.png", image), "-o", output, "--pot",
                                 "--param", "Pass through=1"});
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_TRUE(contains(run.mOut, "wrote " + output + " (20x10)"));
    const Image result = ffglhost::loadImage(output);
    // With Pass through set the probe draws its input unchanged, so equal pixels show that
    // loading, uploading, reading back and saving kept the values and the order of the rows.
    EXPECT_EQ(result.mPixels, image.mPixels);
}

TEST_F(ToolTest, RenderSetsParametersByNameAndNumberAndScalesToSize)
{
    const std::string output = mDir.file("red.png");
    // "Red" is set by name and parameter 2, Blue, by number; Green and Alpha keep their defaults.
    // The input is only 4x4, so the size of the output can come only from --size.
    const test_support::CommandRun run = runTool({"render", PROBE_PATH, "-i", input("in.png", numberedImage(4, 4, 0)), "-o", output,
                                 "--size", "30x20", "-p", "Red=1", "-p", "2=0"});
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    const Image result = ffglhost::loadImage(output);
    EXPECT_EQ(result.mWidth, 30u);
    EXPECT_EQ(result.mHeight, 20u);
    // The far corner shows that the fill reached the whole 30x20 picture. Red 1 gives 255, Green's
    // default 0.4 gives 0.4 * 255 = 102, Blue was set to 0, and Alpha's default 1 gives 255.
    EXPECT_EQ(result.at(29, 19), (Rgba{255, 102, 0, 255}));
}

TEST_F(ToolTest, RenderNumbersASequenceAndCyclesThroughItsInputs)
{
    const Image first = numberedImage(6, 6, 10);
    const Image second = numberedImage(6, 6, 200);
    // Three frames from two inputs make the tool start over: frame 1 takes a.png, frame 2 b.png
    // and frame 3 a.png again. The blues 10 and 200 keep the two apart.
    const test_support::CommandRun run = runTool({"render", PROBE_PATH, "-i", input("a.png", first), "-i", input("b.png", second),
                                 "--frames", "3", "-o", mDir.file("seq.png"), "-p", "Pass through=1"});
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_TRUE(contains(run.mOut, "wrote 3 frames"));
    EXPECT_EQ(ffglhost::loadImage(mDir.file("seq-0001.png")).mPixels, first.mPixels);
    EXPECT_EQ(ffglhost::loadImage(mDir.file("seq-0002.png")).mPixels, second.mPixels);
    EXPECT_EQ(ffglhost::loadImage(mDir.file("seq-0003.png")).mPixels, first.mPixels);
    // For a sequence the number goes in before the suffix, and nothing is written under the plain
    // name.
    EXPECT_FALSE(std::filesystem::exists(mDir.file("seq.png")));
}

TEST_F(ToolTest, RenderUsesAGivenNumberPattern)
{
    const test_support::CommandRun run = runTool({"render", PROBE_PATH, "-i", input("in.png", numberedImage(4, 4, 0)), "--frames",
                                 "2", "-o", mDir.file("frame%03d.png")});
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    // The pattern replaces the tool's own numbering, and counting starts at 1, not 0.
    EXPECT_TRUE(std::filesystem::exists(mDir.file("frame001.png")));
    EXPECT_TRUE(std::filesystem::exists(mDir.file("frame002.png")));
}

TEST_F(ToolTest, CheckPrintsEveryAlertAndHowManyAndPassesOtherOutputOn)
{
    // The probe raises one alert at initialise (1) and one at instantiate GL (18), which gives the
    // count of 2 below.
    const test_support::CommandRun run = runTool({"check", PROBE_PATH}, {{"HOST_PROBE_ALERT", "1,18"}});
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_TRUE(contains(run.mOut, "alert 1 from HostProbe.so: Probe alert\n    raised at code 1\n    second line\n"));
    EXPECT_TRUE(contains(run.mOut, "alert 2 from HostProbe.so: Probe alert\n    raised at code 18\n"));
    // No --size was given, so 640x480 is the tool's default. Alerts alone leave the status at 0;
    // only --strict changes that.
    EXPECT_TRUE(contains(run.mOut, "OK: instantiated HostProbe at 640x480; 2 alerts raised"));
    EXPECT_TRUE(contains(run.mErr, "host-probe: other output at code 18\n"));
    // Captured alerts are printed on standard output in the tool's own form and must not show up
    // in raw form on standard error, where the plugin's other output still goes.
    EXPECT_FALSE(contains(run.mErr, "==== alert"));
}

TEST_F(ToolTest, CheckAsksForAlertsOnStandardErrorItself)
{
    // The probe stays silent unless SHADEWEAVERGL_ALERTS is "stderr". With the variable removed
    // from the child's environment, an alert can be raised only if the tool sets it before the
    // call.
    const test_support::CommandRun run = runTool({"check", PROBE_PATH},
                                {{"HOST_PROBE_ALERT", "18"}, {"SHADEWEAVERGL_ALERTS", std::nullopt}});
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_TRUE(contains(run.mOut, "1 alert raised"));
}

TEST_F(ToolTest, CheckFailsWhenInstantiationFails)
{
    // Code 18 is in both lists, and plugMain raises the alert before it answers FF_FAIL. The run
    // must therefore report the failure and still count the alert that came with it.
    const test_support::CommandRun run = runTool({"check", PROBE_PATH, "--size", "320x200"},
                                {{"HOST_PROBE_FAIL", "18"}, {"HOST_PROBE_ALERT", "18"}});
    EXPECT_EQ(run.mStatus, 1);
    EXPECT_TRUE(contains(run.mOut, "FAILED: HostProbe answered FF_FAIL to instantiate GL (code 18) at 320x200"));
    EXPECT_TRUE(contains(run.mOut, "1 alert raised"));
}

TEST_F(ToolTest, CheckStrictFailsOnAnyAlert)
{
    // Nothing is told to fail here, so the status of 1 comes from the alert at code 0 alone.
    const test_support::CommandRun run = runTool({"check", PROBE_PATH, "--strict"}, {{"HOST_PROBE_ALERT", "0"}});
    EXPECT_EQ(run.mStatus, 1);
    EXPECT_TRUE(contains(run.mOut, "--strict allows no alert"));
}

TEST_F(ToolTest, CheckFollowsTheChosenHostOrder)
{
    // Made before the tool runs, so that the child process finds the trace already set up.
    host_test::ProbeTrace trace;
    const test_support::CommandRun run = runTool({"check", PROBE_PATH, "--init-without-context", "--init-first"});
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    // Each pair is a call code and whether a context was current. Initialise (1) comes before the
    // information call (0), both without a context; 18, 19 and the closing 2 run with one. Without
    // the two options this order is not promised.
    EXPECT_EQ(trace.sequence(), "1/0 0/0 10/0 18/1 19/1 2/1");
}

TEST_F(ToolTest, TraceShowsEveryCallWithItsReply)
{
    const test_support::CommandRun run = runTool({"check", PROBE_PATH, "--trace"});
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_TRUE(contains(run.mErr, "code 18 instantiate GL"));
    // The handle is an address that changes with each run, so it is matched as some hexadecimal
    // number, while the input and the reply must be 0x0. The spaces before "input" are padding and
    // may vary in number.
    EXPECT_TRUE(std::regex_search(run.mErr, std::regex("code 19 deinstantiate GL +input 0x0 instance 0x[0-9a-f]+ -> 0x0")))
        << run.mErr;
}

TEST_F(ToolTest, BenchMeasuresThePluginAndTheHostsOwnDrawAndTheirRatio)
{
    // Few, small frames keep the test short; it checks that a measurement is reported and not how
    // fast the machine is.
    const test_support::CommandRun run = runTool({"bench", PROBE_PATH, "--size", "64x48", "--frames", "5", "--warmup", "1"});
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    const std::regex rate(R"((plugin process OpenGL|host pass-through draw) +([0-9.]+) fps)");
    int rates = 0;
    // Walks through the matches, where group 2 is the number. The pattern accepts both labels, so
    // the count of 2 below catches a missing line, which the loop by itself would pass over.
    for (std::sregex_iterator match(run.mOut.begin(), run.mOut.end(), rate), end; match != end; ++match) {
        ++rates;
        EXPECT_GT(std::stod((*match)[2]), 0.0) << (*match)[0];
    }
    EXPECT_EQ(rates, 2) << run.mOut;
    EXPECT_TRUE(std::regex_search(run.mOut, std::regex(R"(ratio +[0-9]+\.[0-9]+)"))) << run.mOut;
    EXPECT_TRUE(contains(run.mOut, "64x48"));
}

// --version for the tool and for each command, wherever it stands; render
// --watch prints it too rather than watching.
class ToolVersionTest : public ToolTest, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(ToolVersionTest, PrintsTheProjectsVersion)
{
    // Both streams are compared whole, so a usage error or a note printed beside the version would
    // fail the test.
    const test_support::CommandRun run = runTool(GetParam());
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_EQ(run.mOut, "ffgl-host " PROJECT_VERSION "\n");
    EXPECT_EQ(run.mErr, "");
}

// Most of these lines lack what the command otherwise requires, such as a plugin or an output, so
// --version has to be answered before arguments are checked. With "render" and "check" it stands
// after and before the plugin path.
INSTANTIATE_TEST_SUITE_P(Commands, ToolVersionTest,
                         ::testing::Values(std::vector<std::string>{"--version"},
                                           std::vector<std::string>{"info", "--version"},
                                           std::vector<std::string>{"render", PROBE_PATH, "--version"},
                                           std::vector<std::string>{"render", "--watch", "--version"},
                                           std::vector<std::string>{"preview", "--version"},
                                           std::vector<std::string>{"check", "--version", PROBE_PATH},
                                           std::vector<std::string>{"bench", "--version"},
                                           std::vector<std::string>{"new", "--version"},
                                           std::vector<std::string>{"import-isf", "--version"}));

// What the manual page is made of: the usage, then each command's help
// under a heading of its own, its options with it.
TEST_F(ToolTest, HelpAllHoldsEveryCommandsHelp)
{
    const test_support::CommandRun run = runTool({"--help-all"});
    EXPECT_EQ(run.mStatus, 0) << run.mErr;
    EXPECT_TRUE(contains(run.mOut, "Usage: ffgl-host COMMAND PLUGIN [options]\n"));
    // These commands share the PLUGIN form of the heading; new and import-isf take a NAME and a
    // PATH, and are checked apart below.
    for (const char* command : {"info", "render", "preview", "check", "bench"}) {
        EXPECT_TRUE(contains(run.mOut, std::string("\nffgl-host ") + command + " PLUGIN [options]:\n"));
        EXPECT_TRUE(contains(run.mOut, std::string("\nOptions of ") + command + ":\n"));
        // A heading that names its command is needed only where the helps follow one another, so a
        // single command's --help must not have it.
        EXPECT_EQ(runTool({command, "--help"}).mOut.find("Options of"), std::string::npos) << command;
    }
    EXPECT_TRUE(contains(run.mOut, "\nffgl-host new NAME [options]:\n"));
    EXPECT_TRUE(contains(run.mOut, "\nffgl-host import-isf PATH [options]:\n"));
    // render's own options list --watch, in its column.
    EXPECT_TRUE(std::regex_search(run.mOut, std::regex("\n  --watch +render again after every save"))) << run.mOut;
    EXPECT_TRUE(contains(run.mOut, "  --codec-option NAME=VALUE"));
    // A bare heading would leave the reader of the joined text unsure whose options follow.
    EXPECT_FALSE(contains(run.mOut, "\nOptions:\n"));
}

struct FailureCase {
    const char* mName;
    std::vector<std::string> mArguments;  // "$DIR" is replaced by the test's folder
    // Added to the test's own environment for the child; nullopt removes a variable.
    std::map<std::string, std::optional<std::string>> mEnvironment;
    // In the table 1 stands for a plugin that answered FF_FAIL, 2 for a wrong command line, 3 for
    // a plugin file that cannot be used, 4 for an image that cannot be read or written and 5 for
    // no OpenGL context.
    int mStatus;
    std::vector<std::string> mExpected;   // parts of standard error
};
void PrintTo(const FailureCase& pCase, std::ostream* pOut) { *pOut << pCase.mName; }

// Takes the scratch folder from ToolTest and adds only the parameter interface; TestWithParam
// would bring in a second ::testing::Test base.
class ToolFailureTest : public ToolTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ToolFailureTest, ExitsWithItsStatusAndSaysWhatFailedOnWhichFile)
{
    const FailureCase& c = GetParam();
    // Written for each case, needed or not. The same text file serves as a plugin that cannot be
    // loaded and as an image that cannot be read.
    std::ofstream(mDir.file("notes.so")) << "not a library\n";
    ffglhost::savePng(numberedImage(4, 4, 0), mDir.file("in.png"));
    std::vector<std::string> arguments;
    // Copied, because the parameter is const and the replacement changes the string.
    for (std::string argument : c.mArguments) {
        // Only the first "$DIR" in an argument is replaced, and 4 is its length; an argument
        // naming the folder twice would keep the second one.
        if (const std::size_t at = argument.find("$DIR"); at != std::string::npos)
            argument.replace(at, 4, mDir.path().string());
        arguments.push_back(argument);
    }
    const test_support::CommandRun run = runTool(arguments, c.mEnvironment);
    EXPECT_EQ(run.mStatus, c.mStatus) << run.mErr;
    for (std::string part : c.mExpected) {
        if (const std::size_t at = part.find("$DIR"); at != std::string::npos)
            part.replace(at, 4, mDir.path().string());
        // Only standard error is searched, so a message printed on standard output would not
        // count.
        EXPECT_TRUE(contains(run.mErr, part));
    }
}

// Must stand above the table: objects at namespace scope in one source file are initialised in the
// order of their definitions.
const std::string kProbe = PROBE_PATH;

// The environment brings about failures that arguments cannot: HOST_PROBE_FAIL picks the call that
// answers FF_FAIL, a vendor file that does not exist leaves EGL without an implementation, and
// removing DISPLAY leaves GLX without a server. The case names become test names and must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Failures, ToolFailureTest,
    ::testing::Values(
        FailureCase{"MissingPluginFile", {"info", "$DIR/Missing.so"}, {}, 3,
                    {"cannot load plugin $DIR/Missing.so", "No such file"}},
        FailureCase{"TextFileAsPlugin", {"check", "$DIR/notes.so"}, {}, 3,
                    {"$DIR/notes.so", "not a loadable shared library"}},
        FailureCase{"LibraryWithoutPlugMain", {"render", NO_ENTRY_POINT_PATH, "-i", "$DIR/in.png", "-o", "$DIR/o.png"},
                    {}, 3, {NO_ENTRY_POINT_PATH, "no plugMain"}},
        FailureCase{"MissingImage", {"render", kProbe, "-i", "$DIR/none.png", "-o", "$DIR/o.png"}, {}, 4,
                    {"cannot read image $DIR/none.png"}},
        FailureCase{"ImageThatIsNoImage", {"render", kProbe, "-i", "$DIR/notes.so", "-o", "$DIR/o.png"}, {}, 4,
                    {"cannot read image $DIR/notes.so", "give a PNG"}},
        FailureCase{"UnwritableOutput", {"render", kProbe, "-i", "$DIR/in.png", "-o", "$DIR/no/such/o.png"}, {}, 4,
                    {"cannot write image $DIR/no/such/o.png"}},
        FailureCase{"NoEglImplementation", {"check", kProbe}, {{"__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent.json"}},
                    5, {"cannot create an OpenGL context", "EGL", "--glx"}},
        FailureCase{"GlxWithoutDisplay", {"check", kProbe, "--glx"}, {{"DISPLAY", std::nullopt}}, 5,
                    {"GLX", "DISPLAY is not set"}},
        FailureCase{"InitialiseAnswersFfFail", {"check", kProbe}, {{"HOST_PROBE_FAIL", "1"}}, 1,
                    {kProbe, "FF_FAIL to initialise (code 1)"}},
        FailureCase{"ProcessOpenGLAnswersFfFail", {"render", kProbe, "-i", "$DIR/in.png", "-o", "$DIR/o.png"},
                    {{"HOST_PROBE_FAIL", "17"}}, 1, {kProbe, "FF_FAIL to process OpenGL (code 17) on frame 1"}},
        FailureCase{"BenchWhenProcessOpenGLFails", {"bench", kProbe, "--size", "8x8", "--frames", "2"},
                    {{"HOST_PROBE_FAIL", "17"}}, 1, {"code 17"}},
        FailureCase{"UnknownOption", {"bench", kProbe, "--fast"}, {}, 2, {"--fast", "ffgl-host bench --help"}},
        // Boost's messages loop for ever on text that holds their own placeholders.
        FailureCase{"PlaceholderInAnOption", {"check", kProbe, "--a%canonical_option%"}, {}, 2,
                    {"--a%canonical_option%", "ffgl-host check --help"}},
        FailureCase{"BadSize", {"check", kProbe, "--size", "640by480"}, {}, 2, {"640by480", "WIDTHxHEIGHT"}},
        FailureCase{"UnknownParameter", {"render", kProbe, "-i", "$DIR/in.png", "-o", "$DIR/o.png", "-p", "Hue=1"},
                    {}, 2, {"no parameter 'Hue'", "Red, Green, Blue, Alpha, Pass through"}},
        FailureCase{"SecondInputToAPluginOfOne",
                    {"render", kProbe, "-i", "$DIR/in.png", "--input2", "$DIR/in.png", "-o", "$DIR/o.png"}, {}, 2,
                    {kProbe, "takes one input: --input2 is for a plugin of two"}},
        FailureCase{"SecondInputWithoutAFirst", {"render", kProbe, "--input2", "$DIR/in.png", "-o", "$DIR/o.png"}, {},
                    2, {"--input2 is a second input beside the first: give the first with --input"}},
        FailureCase{"StandardInputForBoth", {"render", kProbe, "-i", "-", "--input2", "-", "-o", "$DIR/o.png"}, {}, 2,
                    {"standard input can be read once"}},
        FailureCase{"NoPlugin", {"render"}, {}, 2, {"no plugin given"}},
        FailureCase{"UnknownCommand", {"play", kProbe}, {}, 2, {"unknown command 'play'"}}),
    [](const auto& pInfo) { return std::string(pInfo.param.mName); });

}  // namespace
