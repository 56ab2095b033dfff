// The time an instance gives its shaders (TIME, iTime, TIMEDELTA) until the
// host sends one with code 20, and the setting that chooses how it runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace shader_plugin {

// What SHADEWEAVERGL_CLOCK asks for. Unset or empty: the seconds since the
// instance was made, so that effects move in hosts that never send a time.
// "frames:FPS": 1/FPS a frame drawn, so that what a frame shows depends on
// its number alone, whatever the machine's load (tests, offline renders).
struct ClockSetting {
    double mFramesPerSecond = 0.0;  // 0: the steady clock
    bool mTaken = true;             // false: a value of another form, and the steady clock
};

// pText is the setting's value, null when it is unset.
ClockSetting parseClockSetting(const char* pText);

class InstanceClock {
public:
    // Reads SHADEWEAVERGL_CLOCK once, for the instance's whole life; a value
    // it does not take is noted on the diagnostic stream under pPluginName.
    explicit InstanceClock(const char* pPluginName);

    // The instance exists: the steady clock counts from now, not from the
    // start of a build that may have waited for the shader check.
    void start() { mStarted = std::chrono::steady_clock::now(); }
    // Code 20's seconds, which replace the instance's own clock from then on.
    void setHostTime(double pSeconds) { mHostTime = pSeconds; }
    // The time of the frame numbered pFrame, the instance's first being 0.
    double at(std::int32_t pFrame) const;

private:
    std::chrono::steady_clock::time_point mStarted = std::chrono::steady_clock::now();
    std::optional<double> mHostTime;
    double mFramesPerSecond = 0.0;
};

}  // namespace shader_plugin
