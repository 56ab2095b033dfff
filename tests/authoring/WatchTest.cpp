// ffgl-host render --watch, run as a user runs it without a display: the
// outputs written again after every save, a failed build reported and
// waited out, an INI save loading the library afresh.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include "../support/RunCommand.h"
#include "LiveFolder.h"
#include "../support/Spawned.h"
#include "ffglhost/Image.h"

namespace {

namespace fs = std::filesystem;
using authoring_test::makeLiveFolder;
using authoring_test::saveFile;
using authoring_test::Spawned;
using Clock = std::chrono::steady_clock;

// pRed is pasted in as GLSL text, so a caller can pass a number or a word that does not compile.
// Keep gl_FragColor on the fourth line with its indent: the failed-build check looks for exactly
// that line and number in the error output.
std::string fragment(const std::string& pRed)
{
    return "#version 120\nvoid main()\n{\n    gl_FragColor = vec4(" + pRed + ", 0.0, 0.0, 1.0);\n}\n";
}

std::string ini(const std::string& pFragment)
{
    return "[plugin]\nid = SWLv\nname = Live\n[shader]\nfragment = shaders/glsl/" + pFragment + "\n";
}

class WatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        mFolder = makeLiveFolder("watch");
        saveFile(mFolder / "shaders/glsl/live.frag", fragment("0.0"));
        // other.frag is on disk from the start but no INI names it yet, so the later switch to it
        // comes from the INI save alone.
        saveFile(mFolder / "shaders/glsl/other.frag", fragment("0.5"));
        saveFile(mFolder / "shaders/Live.ini", ini("live.frag"));
        ffglhost::savePng(ffglhost::makeTestPattern(16, 16), (mFolder / "in.png").string());
    }
    void TearDown() override { fs::remove_all(mFolder); }

    // Decodes out.png from disk again on each call, so it shows a new render only once the test
    // has waited for that render's "done".
    int red() { return ffglhost::loadImage((mFolder / "out.png").string()).at(8, 8).mR; }

    fs::path mFolder;
};

TEST_F(WatchTest, RendersAgainAfterEverySaveAndWaitsOutAFailedBuild)
{
    Spawned watch({FFGL_HOST_PATH, "render", "./Live.so", "-i", "in.png", "-o", "out.png", "--watch"}, mFolder,
                  mFolder);
    ASSERT_TRUE(watch.waitForOutput("render --watch: done")) << watch.out() << watch.err();
    EXPECT_EQ(red(), 0);

    Clock::time_point saved = Clock::now();
    saveFile(mFolder / "shaders/glsl/live.frag", fragment("1.0"));
    // The 2 asks for a second "done", since the first render's line is already in the output and
    // would satisfy the wait at once.
    ASSERT_TRUE(watch.waitForOutput("render --watch: done", 2)) << watch.out() << watch.err();
    std::cout << "[ measured ] shader save to a new out.png: "
              << std::chrono::duration<double, std::milli>(Clock::now() - saved).count() << " ms\n";
    EXPECT_EQ(red(), 255);

    // brightness is declared nowhere in the shader, so the GLSL build fails.
    saveFile(mFolder / "shaders/glsl/live.frag", fragment("brightness"));
    ASSERT_TRUE(watch.waitForOutput("render --watch: failed (status 1)")) << watch.out() << watch.err();
    EXPECT_NE(watch.err().find("4 |     gl_FragColor = vec4(brightness, 0.0, 0.0, 1.0);"), std::string::npos)
        << watch.err();
    EXPECT_EQ(red(), 255);  // the last good output stays

    saved = Clock::now();
    saveFile(mFolder / "shaders/Live.ini", ini("other.frag"));
    // This is the third "done" although it follows three saves and a first render: the failed
    // build printed "failed (status 1)" instead.
    ASSERT_TRUE(watch.waitForOutput("render --watch: done", 3)) << watch.out() << watch.err();
    std::cout << "[ measured ] INI save to a new out.png: "
              << std::chrono::duration<double, std::milli>(Clock::now() - saved).count() << " ms\n";
    // 0.5 * 255 = 127.5, which may be stored as 127 or 128; the tolerance accepts both.
    EXPECT_NEAR(red(), 128, 1);
}

TEST(PreviewWithoutDisplayTest, SaysWhatToDoInstead)
{
    const auto run = test_support::runCommand({FFGL_HOST_PATH, "preview", PLUGIN_PATH}, {},
                                              {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
    EXPECT_EQ(run.mStatus, 5);  // no OpenGL context
    EXPECT_NE(run.mErr.find("cannot open the preview window"), std::string::npos) << run.mErr;
    EXPECT_NE(run.mErr.find("render --watch"), std::string::npos) << run.mErr;
}

}  // namespace
