/*
 * Prints render's progress to standard error, at a rate set by the clock rather than by the number
 * of frames. frameDone decides whether a line is due, finish adds a closing one, and both leave
 * the arithmetic and layout to show.
 */
#include "RenderProgress.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <string>

namespace ffgl_host_tool {

RenderProgress::RenderProgress(std::optional<std::uint64_t> pTotal, bool pQuiet)
    : mTotal(pTotal), mQuiet(pQuiet), mTerminal(isatty(STDERR_FILENO) != 0), mStart(Clock::now()), mLast(mStart)
{
}

void RenderProgress::frameDone(std::uint64_t pDone)
{
    const Clock::time_point now = Clock::now();
    // mLast starts out equal to mStart, so a run shorter than a second prints nothing, and finish
    // then stays silent too.
    if (mQuiet || now - mLast < std::chrono::seconds(1)) return;
    mLast = now;
    show(pDone, false);
}

void RenderProgress::finish(std::uint64_t pDone)
{
    if (!mQuiet && mShown) show(pDone, true);
}

void RenderProgress::show(std::uint64_t pDone, bool pLast)
{
    mShown = true;
    const double seconds = std::chrono::duration<double>(Clock::now() - mStart).count();
    const double fps = seconds > 0 ? static_cast<double>(pDone) / seconds : 0.0;
    std::string of, left;
    if (mTotal) {
        of = " of " + std::to_string(*mTotal);
        char text[48];
        // With 30 of 90 frames done at 10 fps this gives 6 s. The comparison keeps the unsigned
        // subtraction from wrapping once pDone reaches the total.
        const double remaining = fps > 0 && *mTotal > pDone ? static_cast<double>(*mTotal - pDone) / fps : 0.0;
        std::snprintf(text, sizeof text, ", %.0f s left", remaining);
        left = text;
    }
    // The end keeps a line of its own; a terminal's running line is
    // overwritten, padded to cover a longer one before it.
    std::fprintf(stderr, "%srender: frame %" PRIu64 "%s (%.1f fps%s)%s", mTerminal ? "\r" : "", pDone, of.c_str(), fps,
                 left.c_str(), mTerminal && !pLast ? "    " : "\n");
    std::fflush(stderr);
}

}  // namespace ffgl_host_tool
