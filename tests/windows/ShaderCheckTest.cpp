// The DLL's shader check under Windows: its helper, started with
// CreateProcess into a job object beside the DLL, compiles a new source set
// in a hidden window's WGL context first. A shader that breaks the compiler
// there is refused with one alert as soon as it broke it, and the host lives
// on: a crash ends the helper at once, though Wine would keep it in its
// debugger or without its crashed thread, and the helper keeps its memory
// limit itself, which Wine's job objects do not. A good set is compiled and
// its first draw checked once each; a DLL copied alone runs the helper it
// carries.
#include "PipelineFixture.h"
#include "../support/BreakingShaders.h"
#include "../support/Text.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using test_support::doublingDefines;
using test_support::longExpression;

using namespace pipeline_test;

// The helper starts once per process, with the settings of its start: every
// test of the process sets the same.
constexpr int kTestSeconds = 5;
constexpr int kTestMemoryMiB = 256;

class ShaderCheckTest : public PipelineTest {
protected:
    void SetUp() override
    {
        test_support::setEnvironment("SHADEWEAVERGL_SHADER_CHECK_SECONDS", std::to_string(kTestSeconds));
        test_support::setEnvironment("SHADEWEAVERGL_SHADER_CHECK_MEMORY_MIB", std::to_string(kTestMemoryMiB));
        PipelineTest::SetUp();
        writeFile("invert.frag", kInvertFragment);
    }

    // A copy with the helper beside it (loadPlugin places it), initialised.
    ffglhost::PluginLibrary& pluginFor(const std::string& pName, const std::string& pFragment)
    {
        ffglhost::PluginLibrary& plugin = loadPlugin(pName, iniWith({{"fragment", pFragment}}));
        EXPECT_TRUE(plugin.initialise());
        return plugin;
    }
};

TEST_F(ShaderCheckTest, AShaderThatBreaksTheCompilerIsRefusedByTheHelperAtOnceAndTheHostLivesOn)
{
    struct Case {
        std::string mFile;
        std::string mSource;
        std::string mReason;
    };
    const Case cases[] = {
        {"long.frag", longExpression(20'000), "first crashed it (exception 0xC00000FD, stack overflow)"},
        {"doubling.frag", doublingDefines(40),
         "first made it run out of memory: it needed more than the " + std::to_string(kTestMemoryMiB) +
             " MiB the check allows"},
    };
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.mFile);
        writeFile(kind.mFile, kind.mSource);
        ffglhost::PluginLibrary& breaker = pluginFor("Breaker" + std::to_string(mPlugins.size()), kind.mFile);
        // Refused as soon as the helper ended, not when the plugin gave up
        // waiting for it.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(instantiate(breaker), FF_FAIL);
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        EXPECT_LT(taken.count(), kTestSeconds / 2.0);
        const std::vector<Alert> alerts = mAlerts.takeAlerts();
        ASSERT_EQ(alerts.size(), 1u) << ::testing::PrintToString(alerts);
        EXPECT_EQ(alerts[0].mCaption, "Shader refused");
        EXPECT_NE(alerts[0].mText.find("\n  " + kind.mFile + "\n"), std::string::npos) << alerts[0].mText;
        EXPECT_NE(alerts[0].mText.find("in a separate process first"), std::string::npos) << alerts[0].mText;
        EXPECT_NE(alerts[0].mText.find(kind.mReason), std::string::npos) << alerts[0].mText;
    }
    expectInvertingInstanceDraws(pluginFor("Good", "invert.frag"));
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(ShaderCheckTest, AGoodSetIsCheckedOnceByTheHelperAndBuilds)
{
    // The helper notes each set it compiled, and each first draw it checked,
    // in this file.
    const std::string log = (mDir / "check.log").string();
    test_support::setEnvironment("SHADEWEAVERGL_SHADER_CHECK_LOG", log);
    auto linesInLog = [&] { return test_support::linesIn(log); };
    ffglhost::PluginLibrary& checked = pluginFor("Checked", "invert.frag");
    ffglhost::PluginLibrary& again = pluginFor("Again", "invert.frag");
    for (ffglhost::PluginLibrary* plugin : {&checked, &again}) {
        const Word handle = instantiate(*plugin);
        ASSERT_NE(handle, FF_FAIL) << describeAlerts();
        EXPECT_TRUE(release(*plugin, handle));
    }
    EXPECT_EQ(linesInLog(), 1);
    expectInvertingInstanceDraws(checked);
    expectInvertingInstanceDraws(again);
    EXPECT_EQ(linesInLog(), 2);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(ShaderCheckTest, ASetLargerThanTheCheckTakesIsRefusedNamingTheLimit)
{
    // Read when the helper first starts, which no set of this process has
    // asked for yet: half of 64 MiB is what the check takes.
    test_support::setEnvironment("SHADEWEAVERGL_SHADER_CHECK_MEMORY_MIB", "64");
    writeFile("padded.frag", longExpression(20'000) + "// " + std::string(33 << 20, 'x') + "\n");
    ffglhost::PluginLibrary& padded = pluginFor("Padded", "padded.frag");
    EXPECT_EQ(instantiate(padded), FF_FAIL);
    const std::vector<Alert> alerts = mAlerts.takeAlerts();
    ASSERT_EQ(alerts.size(), 1u) << ::testing::PrintToString(alerts);
    EXPECT_EQ(alerts[0].mCaption, "Shader refused");
    EXPECT_NE(alerts[0].mText.find("since together they are larger than the 32 MiB the check takes in one set"),
              std::string::npos)
        << alerts[0].mText;
}

TEST_F(ShaderCheckTest, ADllCopiedAloneIsCheckedInTheHelperItCarries)
{
    // A folder of its own, where no helper lies beside the copy but a file
    // of its name that is none: the DLL writes its own helper to the user's
    // cache folder, and runs that.
    test_support::setEnvironment("LOCALAPPDATA", (mDir / "local").string());
    std::filesystem::create_directories(mDir / "local");
    std::filesystem::create_directories(mDir / "bare" / "shaders");
    std::ofstream(mDir / "bare" / kShaderCheckHelper) << "not the helper\n";
    writeFile("long.frag", longExpression(20'000));
    writeFile("bare/shaders/Alone.ini", iniWith({{"fragment", "../long.frag"}}));
    writeFile("bare/shaders/Fine.ini", iniWith({{"fragment", "../invert.frag"}}));
    std::filesystem::copy_file(PLUGIN_PATH, mDir / "bare" / "Alone.dll");
    std::filesystem::copy_file(PLUGIN_PATH, mDir / "bare" / "Fine.dll");
    std::filesystem::current_path(mDir / "bare");
    mPlugins.push_back(std::make_unique<ffglhost::PluginLibrary>((mDir / "bare" / "Alone.dll").string(), &mAlerts));
    ASSERT_TRUE(mPlugins.back()->initialise());
    EXPECT_EQ(instantiate(*mPlugins.back()), FF_FAIL);
    const std::vector<Alert> alerts = mAlerts.takeAlerts();
    ASSERT_EQ(alerts.size(), 1u) << ::testing::PrintToString(alerts);
    EXPECT_NE(alerts[0].mText.find("first crashed it (exception 0xC00000FD, stack overflow)"), std::string::npos)
        << alerts[0].mText;
    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(mDir / "local" / "ShadeWeaverGL"))
        copies += entry.path().extension() == ".exe";
    EXPECT_EQ(copies, 1);
    mPlugins.push_back(std::make_unique<ffglhost::PluginLibrary>((mDir / "bare" / "Fine.dll").string(), &mAlerts));
    ASSERT_TRUE(mPlugins.back()->initialise());
    expectInvertingInstanceDraws(*mPlugins.back());
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

}  // namespace
