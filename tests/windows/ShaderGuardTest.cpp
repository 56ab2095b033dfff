// The DLL's shader check under Windows: its helper, started with
// CreateProcess into a job object beside the DLL, compiles a new source set
// in a hidden window's WGL context first. A shader that breaks the compiler
// there (under Wine it hangs the helper rather than ending it) is refused
// with one alert at the time limit, and the host lives on; a good set is
// compiled and its first draw checked once each; without the helper the DLL
// builds as before.
#include "PipelineFixture.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace pipeline_test;

std::string longExpression(int pTerms)
{
    std::string sum = "1.0";
    for (int i = 1; i < pTerms; ++i) sum += "+1.0";
    return "#version 120\nvoid main() { gl_FragColor = vec4(" + sum + "); }\n";
}

class ShaderGuardTest : public PipelineTest {
protected:
    void SetUp() override
    {
        test_support::setEnvironment("SHADEWEAVERGL_SHADER_CHECK_SECONDS", "5");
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

TEST_F(ShaderGuardTest, AShaderThatCrashesTheCompilerIsRefusedByTheHelperAndTheHostLivesOn)
{
    writeFile("long.frag", longExpression(20'000));
    ffglhost::PluginLibrary& crasher = pluginFor("Crasher", "long.frag");
    EXPECT_EQ(instantiate(crasher), FF_FAIL);
    const std::vector<Alert> alerts = mAlerts.takeAlerts();
    ASSERT_EQ(alerts.size(), 1u) << ::testing::PrintToString(alerts);
    EXPECT_EQ(alerts[0].caption, "Shader refused");
    EXPECT_NE(alerts[0].text.find("\n  long.frag\n"), std::string::npos) << alerts[0].text;
    EXPECT_NE(alerts[0].text.find("in a separate process first"), std::string::npos) << alerts[0].text;
    expectInvertingInstanceDraws(pluginFor("Good", "invert.frag"));
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

TEST_F(ShaderGuardTest, AGoodSetIsCheckedOnceByTheHelperAndBuilds)
{
    // The helper notes each set it compiled, and each first draw it checked,
    // in this file.
    const std::string log = (mDir / "check.log").string();
    test_support::setEnvironment("SHADEWEAVERGL_SHADER_CHECK_LOG", log);
    auto linesInLog = [&] {
        std::ifstream in(log);
        int lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        return lines;
    };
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

TEST_F(ShaderGuardTest, WithoutTheHelperTheDllBuildsAsBefore)
{
    // A folder of its own, where no helper lies beside the copy.
    std::filesystem::create_directories(mDir / "bare" / "shaders");
    writeFile("bare/shaders/Unchecked.ini", iniWith({{"fragment", "../invert.frag"}}));
    std::filesystem::copy_file(PLUGIN_PATH, mDir / "bare" / "Unchecked.dll");
    std::filesystem::current_path(mDir / "bare");
    mPlugins.push_back(std::make_unique<ffglhost::PluginLibrary>((mDir / "bare" / "Unchecked.dll").string(), &mAlerts));
    ASSERT_TRUE(mPlugins.back()->initialise());
    expectInvertingInstanceDraws(*mPlugins.back());
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
}

}  // namespace
