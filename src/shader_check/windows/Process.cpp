// The helper's process on Windows. Its memory limit is the plugin's job
// object; a compiler that crashes must end it without Windows' error dialog,
// which would wait for a user nobody tells about it.
#include <windows.h>

#include <new>

#include "shader_check/HelperSystem.h"
#include "shader_check/Protocol.h"

namespace shader_check {
namespace {

volatile LONG sAllocationRefused = 0;
HANDLE sTimer = nullptr;

void onRefusedAllocation()
{
    sAllocationRefused = 1;
    throw std::bad_alloc();
}

VOID CALLBACK onTimeLimit(PVOID, BOOLEAN) { TerminateProcess(GetCurrentProcess(), kExitOutOfTime); }

}  // namespace

void prepareProcess()
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    std::set_new_handler(onRefusedAllocation);
}

bool readInput(void* pData, std::size_t pSize)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    auto* bytes = static_cast<char*>(pData);
    while (pSize > 0) {
        DWORD got = 0;
        const DWORD want = pSize > 0x10000000 ? 0x10000000 : static_cast<DWORD>(pSize);
        if (!ReadFile(input, bytes, want, &got, nullptr) || got == 0) return false;
        bytes += got;
        pSize -= got;
    }
    return true;
}

bool writeOutput(const void* pData, std::size_t pSize)
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD put = 0;
    return WriteFile(output, pData, static_cast<DWORD>(pSize), &put, nullptr) && put == pSize;
}

// The plugin stops waiting at its own limit; this one, a little later, ends
// a compiler that runs on after the host itself is gone.
void armTimeLimit(unsigned pSeconds)
{
    if (sTimer != nullptr) {
        DeleteTimerQueueTimer(nullptr, sTimer, INVALID_HANDLE_VALUE);
        sTimer = nullptr;
    }
    if (pSeconds > 0)
        CreateTimerQueueTimer(&sTimer, nullptr, onTimeLimit, nullptr, (pSeconds + 2) * 1000, 0, WT_EXECUTEONLYONCE);
}

bool allocationRefused() { return sAllocationRefused != 0; }

}  // namespace shader_check
