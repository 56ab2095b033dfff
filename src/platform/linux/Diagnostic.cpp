#include "platform/Diagnostic.h"

#include <cstdio>

namespace platform {

void writeDiagnostic(const char* pLine) noexcept
{
    // One locked write per line, so that it stays whole between the host's
    // own output and alert blocks.
    flockfile(stderr);
    std::fputs(pLine, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    funlockfile(stderr);
}

}  // namespace platform
