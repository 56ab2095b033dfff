/*
 * Gives an instance the time its shader sees, from one of three sources: the host's time once it
 * is set, else a fixed step per frame if the environment variable asks for one, else the seconds
 * passed on a steady clock. The variable is read once, in the constructor, and a text that does
 * not parse is noted as a diagnostic.
 */
#include "shader_plugin/InstanceClock.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Diagnostic.h"

namespace shader_plugin {

ClockSetting parseClockSetting(const char* pText)
{
    if (pText == nullptr || *pText == '\0') return ClockSetting{};
    constexpr const char kFrames[] = "frames:";
    if (std::strncmp(pText, kFrames, sizeof kFrames - 1) != 0) return ClockSetting{0.0, false};
    const char* number = pText + sizeof kFrames - 1;
    const char* end = number + std::strlen(number);
    // from_chars, unlike strtod, reads a full stop whatever the host's locale.
    double fps = 0.0;
    // The number must fill the rest of the text: frames:30 gives 30, while frames:30fps stops
    // early and is refused. from_chars also accepts inf and nan, hence the isfinite test.
    const auto [stop, error] = std::from_chars(number, end, fps);
    if (error != std::errc() || stop != end || !std::isfinite(fps) || fps <= 0.0) return ClockSetting{0.0, false};
    return ClockSetting{fps, true};
}

InstanceClock::InstanceClock(const char* pPluginName)
{
    const char* text = std::getenv("SHADEWEAVERGL_CLOCK");
    const ClockSetting setting = parseClockSetting(text);
    mFramesPerSecond = setting.mFramesPerSecond;
    if (!setting.mTaken) {
        const std::string note = std::string(pPluginName) + ": SHADEWEAVERGL_CLOCK=" + text +
                                 " is not frames:FPS with FPS a number above 0 (frames:30): TIME counts the "
                                 "seconds since the instance was made";
        platform::writeDiagnostic(note.c_str());
    }
}

double InstanceClock::at(std::int32_t pFrame) const
{
    if (mHostTime) return *mHostTime;
    // At frames:30, frame 45 is at 1.5 seconds, however long the drawing took.
    if (mFramesPerSecond > 0.0) return static_cast<double>(pFrame) / mFramesPerSecond;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - mStarted).count();
}

}  // namespace shader_plugin
