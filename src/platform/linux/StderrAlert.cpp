#include "platform/linux/StderrAlert.h"

namespace platform {

void writeAlertBlock(std::FILE* pStream, const char* pText, const char* pCaption) noexcept
{
    // Standard error is unbuffered; the lock keeps a block whole when another
    // thread of the host writes at the same time.
    flockfile(pStream);
    std::fputs("==== alert: ", pStream);
    std::fputs(pCaption, pStream);
    std::fputs(" ====\n", pStream);
    std::fputs(pText, pStream);
    std::fputs("\n==== end alert ====\n", pStream);
    std::fflush(pStream);
    funlockfile(pStream);
}

}  // namespace platform
