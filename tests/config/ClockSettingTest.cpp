// SHADEWEAVERGL_CLOCK, the setting that chooses how an instance's time runs
// until the host sends one: the values it takes and those it refuses.
#include <gtest/gtest.h>

#include "shader_plugin/InstanceClock.h"

namespace {

using shader_plugin::parseClockSetting;

TEST(ClockSettingTest, TakesFramesAtARateAboveZero)
{
    const struct {
        const char* mText;
        double mFramesPerSecond;
    } taken[] = {
        {nullptr, 0.0}, {"", 0.0}, {"frames:10", 10.0}, {"frames:29.97", 29.97}, {"frames:0.5", 0.5}, {"frames:1e3", 1000.0},
    };
    for (const auto& c : taken) {
        SCOPED_TRACE(c.mText ? c.mText : "(unset)");
        const shader_plugin::ClockSetting setting = parseClockSetting(c.mText);
        EXPECT_TRUE(setting.mTaken);
        EXPECT_DOUBLE_EQ(setting.mFramesPerSecond, c.mFramesPerSecond);
    }
}

TEST(ClockSettingTest, RefusesAnythingElseForTheSteadyClock)
{
    for (const char* text : {"frames", "frames:", "frames:0", "frames:-5", "frames:inf", "frames:nan", "frames: 10",
                             "frames:10 ", "frames:10fps", "Frames:10", "seconds", "frames:1e400", "10"}) {
        SCOPED_TRACE(text);
        const shader_plugin::ClockSetting setting = parseClockSetting(text);
        EXPECT_FALSE(setting.mTaken);
        EXPECT_EQ(setting.mFramesPerSecond, 0.0);
    }
}

}  // namespace
