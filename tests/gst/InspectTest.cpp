// gst-inspect-1.0, as a user runs it, lists the pack's plugins as elements
// with their parameters as properties, described.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/RunCommand.h"
#include "../support/ScratchFolder.h"

namespace gst_test {
namespace {

using Environment = std::map<std::string, std::optional<std::string>>;

// Runs gst-inspect-1.0 from SOURCE_DIR with pEnvironment's settings. The map is taken by value, so
// the entries the sanitizer build adds do not reach the caller's, which can be used for several
// runs.
test_support::CommandRun inspect(const std::vector<std::string>& pArguments, Environment pEnvironment = {})
{
    std::vector<std::string> command = {"gst-inspect-1.0"};
    command.insert(command.end(), pArguments.begin(), pArguments.end());
    Environment environment = std::move(pEnvironment);
#ifdef SHADEWEAVER_ASAN_RUNTIME
    // The plugin is built with AddressSanitizer, whose runtime must come
    // before every other library of a program that is not.
    environment["LD_PRELOAD"] = SHADEWEAVER_ASAN_RUNTIME;
    // Leaks in a program that is not instrumented would otherwise change its exit status, which
    // the tests check; the second option turns off the runtime's own check that it is loaded
    // first.
    environment["ASAN_OPTIONS"] = "detect_leaks=0:verify_asan_link_order=0";
#endif
    return test_support::runCommand(command, SOURCE_DIR, environment);
}

// The expected names come from the INI files in the shaders folder, so a new one is covered
// without a change here: the stem is lower-cased and put behind ffgl-, which turns SobelEdges into
// ffgl-sobeledges.
TEST(InspectTest, ListsEveryEffectOfThePack)
{
    const test_support::CommandRun run = inspect({"ffgl"});
    ASSERT_EQ(run.mStatus, 0) << test_support::describe(run);
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SOURCE_DIR) / "shaders")) {
        if (entry.path().extension() != ".ini") continue;
        std::string element = "ffgl-" + entry.path().stem().string();
        // tolower is undefined for negative values other than EOF, which a plain char can hold,
        // hence the cast to unsigned char.
        for (char& c : element) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The spaces before the name and the colon after it mark it off, so a longer name that
        // merely contains this one does not count.
        EXPECT_NE(run.mOut.find("  " + element + ": "), std::string::npos) << element << " is not listed:\n" << run.mOut;
        ++count;
    }
    // Without a lower bound, a folder holding no INI files would let the loop check nothing and
    // the test pass.
    EXPECT_GE(count, 14);
}

struct PropertyCase {
    const char* mElement;
    // These are pieces of lines, so an entry may stop before text that does not matter to the
    // case.
    std::vector<std::string> mExpected;  // lines, in order, of its listing
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its element.
void PrintTo(const PropertyCase& pCase, std::ostream* pOut) { *pOut << pCase.mElement; }

class InspectProperties : public testing::TestWithParam<PropertyCase> {};

// Each search starts where the previous match ended, so the order is checked as well, and a Range
// entry cannot be satisfied by a property listed before the one it follows. A missing line leaves
// the position alone, so the rest are still looked for.
TEST_P(InspectProperties, ShowsEachParameterWithItsDescriptionAndRange)
{
    const test_support::CommandRun run = inspect({GetParam().mElement});
    ASSERT_EQ(run.mStatus, 0) << test_support::describe(run);
    std::size_t at = 0;
    for (const std::string& line : GetParam().mExpected) {
        const std::size_t found = run.mOut.find(line, at);
        EXPECT_NE(found, std::string::npos) << "'" << line << "' (in this order) is missing:\n" << run.mOut;
        if (found != std::string::npos) at = found + line.size();
    }
}

// Entries stand in the order of the listing, which is by property name and not by FreeFrame index:
// wavewarp shows amplitude (0), speed (2), then waves (1). Ranges are in the plugin's own units,
// such as 0.5 to 20 for waves.
INSTANTIATE_TEST_SUITE_P(
    Pack, InspectProperties,
    testing::Values(
        PropertyCase{"ffgl-sepia",
                     {"Long-name                Sepia (FreeFrame GL)", "Klass                    Filter/Effect/Video",
                      "amount              : FreeFrame parameter 0, \"amount\" (standard), in the plugin's own units",
                      "controllable", "Double. Range:               0 -               1 Default:               1",
                      "upright             : Give the plugin its input the right way up"}},
        PropertyCase{"ffgl-wavewarp",
                     {"amplitude           : FreeFrame parameter 0", "Range:               0 -             0.1 Default:            0.02",
                      "speed               : FreeFrame parameter 2", "Range:               0 -               4 Default:             0.5",
                      "waves               : FreeFrame parameter 1", "Range:             0.5 -              20 Default:               3"}},
        PropertyCase{"ffgl-posterize",
                     {"amount              : FreeFrame parameter 5, \"Amount\"",
                      "levels              : FreeFrame parameter 0, \"Levels\" (standard), normalised",
                      "tint-r              : FreeFrame parameter 1, \"Tint r\" (red)"}},
        PropertyCase{"ffgl-plasma", {"Klass                    Source/Video", "video/x-raw(memory:GLMemory)"}}),
    [](const testing::TestParamInfo<PropertyCase>& pInfo) {
        // Skips the five characters of ffgl-, because a test name may not contain a hyphen:
        // ffgl-sepia gives sepia.
        std::string name = pInfo.param.mElement + 5;
        return name;
    });

// The registry keeps the scan, and scans again when an INI of a plugin
// folder changes: the plugin's name there is the element's.
TEST(InspectTest, RegistersAgainWhenAPluginsIniChanges)
{
    // Both steps share this folder and its registry file, so the second run starts from what the
    // first one saved and has to notice that the INI is different. The plugin binary is copied
    // once and stays the same.
    const test_support::ScratchFolder folder("shadeweaver-gst-rescan");
    std::filesystem::copy_file(PLUGIN_PATH, folder.path() / "Renamed.so");
    const Environment environment = {{"FFGL_PATH", folder.path().string()},
                                     {"GST_REGISTRY", folder.file("registry.bin")}};
    struct Step {
        const char* mName;
        const char* mListed;
        const char* mGone;
    };
    // The first step has no earlier name to look for, hence the null. The names have 5 and 7
    // letters, so the rewritten INI differs in size as well as in content.
    for (const Step step : {Step{"Alpha", "ffgl-alpha", nullptr}, Step{"Betamax", "ffgl-betamax", "ffgl-alpha"}}) {
        folder.write("shaders/Renamed.ini", std::string("[plugin]\nid = SWRn\nname = ") + step.mName + "\n");
        const test_support::CommandRun run = inspect({"ffgl"}, environment);
        ASSERT_EQ(run.mStatus, 0) << test_support::describe(run);
        EXPECT_NE(run.mOut.find(std::string("  ") + step.mListed + ": "), std::string::npos) << run.mOut;
        if (step.mGone != nullptr) {
            // Looks for the bare name, so the old element may not turn up anywhere in the output.
            EXPECT_EQ(run.mOut.find(step.mGone), std::string::npos) << run.mOut;
        }
    }
}

// ffgl-host info tells the element a plugin becomes, by the same rules.
TEST(InspectTest, FfglHostInfoNamesTheElement)
{
    struct Case {
        const char* mPlugin;
        const char* mLine;
    };
    // The newlines at both ends demand a whole line, so a name that only begins with ffgl-sepia
    // would not match.
    for (const Case c : {Case{"Sepia.so", "\ngstreamer    ffgl-sepia\n"}, Case{"SobelEdges.so", "\ngstreamer    ffgl-sobeledges\n"},
                         Case{"Plasma.so", "\ngstreamer    ffgl-plasma\n"}}) {
        const test_support::CommandRun run =
            test_support::runCommand({FFGL_HOST_PATH, "info", std::string(PLUGIN_DIR) + "/" + c.mPlugin}, SOURCE_DIR);
        ASSERT_EQ(run.mStatus, 0) << test_support::describe(run);
        EXPECT_NE(run.mOut.find(c.mLine), std::string::npos) << c.mPlugin << ":\n" << run.mOut;
    }
}

}  // namespace
}  // namespace gst_test
