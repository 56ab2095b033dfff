// A plugin folder as a host sees it, through ffgl-host check and info given
// the folder or several files: links to one library, shared identifiers
// and names cut to 16 characters are warned about.
#include <gtest/gtest.h>

#include <string>

#include "../host/RunTool.h"
#include "PipelineFixture.h"

namespace pipeline_test {
namespace {

using host_test::runTool;

// Builds a folder of plugins in the scratch directory, runs the ffgl-host tool on it and compares
// the exit status and printed text with what that set must give. A plugin here is a copy of the
// one built library plus an INI file of the same stem, so its identity comes from the INI and the
// tests vary only that. The tests do not load the copies themselves. They pass relative paths such
// as plugins, which work because the base fixture makes the scratch directory the current one.
class PluginSetTest : public PipelineTest {
protected:
    // The base must run first: it creates mDir and shaders/, which the steps below and the tests
    // write into.
    void SetUp() override
    {
        PipelineTest::SetUp();
        std::filesystem::create_directory(mDir / "plugins");
        writeFile("pass.frag", "#version 120\nuniform sampler2D t;\n"
                               "void main() { gl_FragColor = texture2D(t, gl_TexCoord[0].st); }\n");
    }

    // The INI goes under shaders/, not beside the library, and its stem must equal the library's,
    // since that is how a copy finds its settings. Use each pName once per test, because copy_file
    // throws when the target exists.
    void addCopy(const std::string& pName, const std::string& pId, const std::string& pDisplayName)
    {
        writeFile("shaders/" + pName + ".ini",
                  "plugin.id = " + pId + "\nplugin.name = " + pDisplayName + "\nshader.fragment = pass.frag\n");
        std::filesystem::copy_file(PLUGIN_PATH, mDir / "plugins" / (pName + ".so"));
        placeShaderCheckHelper(mDir / "plugins");
    }

    static bool contains(const std::string& pText, const std::string& pPiece)
    {
        return pText.find(pPiece) != std::string::npos;
    }
};

TEST_F(PluginSetTest, CopiesWithTheirOwnIdentitiesGiveNoWarning)
{
    addCopy("Glow", "SWG1", "Glow");
    addCopy("Blur", "SWB1", "Blur");
    // With --strict a warning alone would fail the run, so status 0 also shows that there was
    // none.
    const test_support::CommandRun run = runTool({"check", "--strict", "plugins"});
    EXPECT_EQ(run.mStatus, 0) << run.mOut << run.mErr;
    EXPECT_TRUE(contains(run.mOut, "check plugins/Blur.so\n")) << run.mOut;
    EXPECT_TRUE(contains(run.mOut, "check plugins/Glow.so\n")) << run.mOut;
    EXPECT_TRUE(contains(run.mOut, "checked 2 plugins, 0 failed, 0 warnings\n")) << run.mOut;
}

TEST_F(PluginSetTest, LinksSharedIdentifiersAndCutNamesAreWarnedAbout)
{
    addCopy("Glow", "SWG1", "Glow");
    addCopy("Blur", "SWG1", "Blur");                           // Glow's identifier
    addCopy("Long", "SWL1", "A Name Over Sixteen Characters");  // cut
    // Shine gets an INI with an id of its own, so that the link is the one thing to warn about.
    writeFile("shaders/Shine.ini", "plugin.id = SWS1\nplugin.name = Shine\nshader.fragment = pass.frag\n");
    // The target is relative to the link's own folder, so it resolves to plugins/Glow.so.
    std::filesystem::create_symlink("Glow.so", mDir / "plugins" / "Shine.so");

    const test_support::CommandRun check = runTool({"check", "plugins"});
    EXPECT_EQ(check.mStatus, 0) << check.mOut << check.mErr;  // warnings fail only --strict
    EXPECT_TRUE(contains(check.mOut, "warning: plugins/Glow.so and plugins/Shine.so are the same file (a link)"))
        << check.mOut;
    EXPECT_TRUE(contains(check.mOut, "warning: plugins/Blur.so and plugins/Glow.so share the unique id \"SWG1\""))
        << check.mOut;
    EXPECT_TRUE(contains(check.mOut, "warning: plugins/Long.so: the name \"A Name Over Sixt\" takes all 16 characters"))
        << check.mOut;
    // Three copies and the link make 4 plugins; the link, the shared id and the cut name make 3
    // warnings.
    EXPECT_TRUE(contains(check.mOut, "checked 4 plugins, 0 failed, 3 warnings\n")) << check.mOut;
    EXPECT_EQ(runTool({"check", "--strict", "plugins"}).mStatus, 1);

    const test_support::CommandRun info = runTool({"info", "plugins/Glow.so", "plugins/Shine.so"});
    EXPECT_EQ(info.mStatus, 0) << info.mErr;
    EXPECT_TRUE(contains(info.mOut, "name         Glow\n")) << info.mOut;
    EXPECT_TRUE(contains(info.mOut, "warning: plugins/Glow.so and plugins/Shine.so are the same file")) << info.mOut;
}

TEST_F(PluginSetTest, OneFailingPluginDoesNotHideTheOthers)
{
    addCopy("Glow", "SWG1", "Glow");
    writeFile("plugins/Broken.so", "not a library");
    const test_support::CommandRun run = runTool({"check", "plugins"});
    EXPECT_EQ(run.mStatus, 3) << run.mOut << run.mErr;  // the plugin file's fault
    EXPECT_TRUE(contains(run.mOut, "OK: instantiated Glow")) << run.mOut;
    EXPECT_TRUE(contains(run.mErr, "Broken.so")) << run.mErr;
    EXPECT_TRUE(contains(run.mOut, "checked 2 plugins, 1 failed, 0 warnings\n")) << run.mOut;
}

// The summary counts what failed and every warning: each plugin's (here a
// note of the plugin on standard error) and those about the set.
TEST_F(PluginSetTest, SummaryCountsFailedPluginsAndWarnings)
{
    addCopy("Glow", "SWG1", "Glow");
    addCopy("Blur", "SWB1", "Blur");
    writeFile("broken.frag", "#version 120\nvoid main() { gl_FragColor = undeclared; }\n");
    // Placed by hand, because addCopy would point the INI at pass.frag.
    writeFile("shaders/Broken.ini", "plugin.id = SWK1\nplugin.name = Broken\nshader.fragment = broken.frag\n");
    std::filesystem::copy_file(PLUGIN_PATH, mDir / "plugins" / "Broken.so");
    writeFile("unset.frag", "#version 120\nuniform float forgotten;\nvoid main() { gl_FragColor = vec4(forgotten); }\n");
    writeFile("shaders/Noted.ini", "plugin.id = SWN1\nplugin.name = Noted\nshader.fragment = unset.frag\n");
    std::filesystem::copy_file(PLUGIN_PATH, mDir / "plugins" / "Noted.so");

    const test_support::CommandRun run = runTool({"check", "plugins"});
    EXPECT_EQ(run.mStatus, 1) << run.mOut << run.mErr;  // Broken's, as before
    // The one warning is Noted's, for its unset uniform. The leading newline pins the summary to
    // the start of a line.
    EXPECT_TRUE(contains(run.mOut, "\nchecked 4 plugins, 1 failed, 1 warning\n")) << run.mOut;

    // The fifth plugin adds one warning about the set to Noted's own, while the failed count stays
    // 1.
    addCopy("Shine", "SWG1", "Shine");  // Glow's identifier
    const test_support::CommandRun more = runTool({"check", "plugins"});
    EXPECT_TRUE(contains(more.mOut, "\nchecked 5 plugins, 1 failed, 2 warnings\n")) << more.mOut;
}

}  // namespace
}  // namespace pipeline_test
