// render's progress line on standard error: the frame, the total when it
// is known, frames per second and the time left. It appears once a run has
// taken a second and is refreshed once a second; on a terminal it rewrites
// itself in place.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace ffgl_host_tool {

class RenderProgress {
public:
    RenderProgress(std::optional<std::uint64_t> pTotal, bool pQuiet);

    void frameDone(std::uint64_t pDone);
    // The last line, when any line was shown.
    void finish(std::uint64_t pDone);

private:
    using Clock = std::chrono::steady_clock;

    void show(std::uint64_t pDone, bool pLast);

    std::optional<std::uint64_t> mTotal;
    bool mQuiet;
    bool mTerminal;
    bool mShown = false;
    Clock::time_point mStart;
    Clock::time_point mLast;
};

}  // namespace ffgl_host_tool
