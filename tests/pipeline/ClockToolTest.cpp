// SHADEWEAVERGL_CLOCK as a user sets it for ffgl-host: a value the plugin
// does not take is told on standard error, as a warning check counts, and
// one it takes is not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "../host/RunTool.h"
#include "PipelineFixture.h"

namespace pipeline_test {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(ClockToolTest, ASettingOfAnotherFormIsAWarningNamingIt)
{
    const std::string plugin = std::string(PLUGIN_DIR) + "/WaveWarp" + test_support::kLibrarySuffix;
    const struct {
        const char* mValue;
        bool mWarned;
    } cases[] = {{"frames:0", true}, {"seconds", true}, {"frames:30", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mValue);
        // From the project's folder, where the pack's INI files are found.
        const test_support::CommandRun run = test_support::runCommand({FFGL_HOST_PATH, "check", "--strict", plugin},
                                                                      SOURCE_DIR, {{"SHADEWEAVERGL_CLOCK", c.mValue}});
        EXPECT_EQ(run.mStatus, c.mWarned ? 1 : 0) << run.mOut << run.mErr;
        const std::string note = std::string("WaveWarp: SHADEWEAVERGL_CLOCK=") + c.mValue +
                                 " is not frames:FPS with FPS a number above 0 (frames:30): TIME counts the seconds "
                                 "since the instance was made\n";
        if (c.mWarned)
            EXPECT_THAT(run.mErr, HasSubstr(note));
        else
            EXPECT_THAT(run.mErr, Not(HasSubstr("SHADEWEAVERGL_CLOCK")));
    }
}

}  // namespace
}  // namespace pipeline_test
