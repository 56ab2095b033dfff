#include "StderrAlert.h"

#include "ffgl/AlertBlock.h"

namespace platform {
namespace {

void lockStream(std::FILE* pStream)
{
#ifdef _WIN32
    _lock_file(pStream);
#else
    flockfile(pStream);
#endif
}

void unlockStream(std::FILE* pStream)
{
#ifdef _WIN32
    _unlock_file(pStream);
#else
    funlockfile(pStream);
#endif
}

}  // namespace

void writeAlertBlock(std::FILE* pStream, const char* pText, const char* pCaption) noexcept
{
    // Standard error is unbuffered; the lock keeps a block whole when another
    // thread of the host writes at the same time.
    lockStream(pStream);
    std::fputs(ffgl::alert_block::kHeadStart, pStream);
    std::fputs(pCaption, pStream);
    std::fputs(ffgl::alert_block::kHeadEnd, pStream);
    std::fputs(pText, pStream);
    std::fputs(ffgl::alert_block::kEndLine, pStream);
    std::fflush(pStream);
    unlockStream(pStream);
}

}  // namespace platform
