// The helper's process on Windows. Its memory limit is the plugin's job
// object. A compiler that crashes must end it at once, with the exception's
// own code for the plugin to read: left to the system, the crash waits for
// error reporting or, under Wine, in the debugger that Wine starts whatever
// the error mode and the job say, and the host waits the whole time limit.
#include <windows.h>
#include <psapi.h>

#include <new>

#include "../HelperSystem.h"
#include "shader_check/Protocol.h"

// kernel32's since Vista; mingw-w64's werapi.h declares it, but does not
// compile on its own.
extern "C" HRESULT WINAPI WerSetFlags(DWORD pFlags);

namespace shader_check {
namespace {

constexpr DWORD kWerNoUi = 0x20;  // WER_FAULT_REPORTING_NO_UI, which werapi.h leaves out

volatile LONG sAllocationRefused = 0;
HANDLE sTimer = nullptr;

void onRefusedAllocation()
{
    sAllocationRefused = 1;
    throw std::bad_alloc();
}

// After a refused allocation a crash is the compiler's way of running out of
// memory, and is told as that, as on Linux.
void endWithFault(DWORD pCode)
{
    TerminateProcess(GetCurrentProcess(), sAllocationRefused ? static_cast<DWORD>(kExitOutOfMemory) : pCode);
}

// A stack overflow leaves too little stack to search the frames for a
// handler: under Wine the overflowing thread dies in the search, and the
// helper lives on without it. It is taken before the search, where ending
// the process needs almost none.
LONG WINAPI onFirstChance(EXCEPTION_POINTERS* pException)
{
    if (pException->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) endWithFault(EXCEPTION_STACK_OVERFLOW);
    return EXCEPTION_CONTINUE_SEARCH;
}

// Every other fault reaches this once no frame took it, as the system's own
// reporting would.
LONG WINAPI onUnhandled(EXCEPTION_POINTERS* pException)
{
    endWithFault(pException->ExceptionRecord->ExceptionCode);
    return EXCEPTION_CONTINUE_SEARCH;
}

VOID CALLBACK onTimeLimit(PVOID, BOOLEAN) { TerminateProcess(GetCurrentProcess(), kExitOutOfTime); }

}  // namespace

void prepareProcess()
{
    AddVectoredExceptionHandler(1, onFirstChance);
    SetUnhandledExceptionFilter(onUnhandled);
    // For what ends the process without a filter (a fail-fast): no dialog
    // either.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    WerSetFlags(kWerNoUi);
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

// The commit charge, which the job's limit holds on Windows. PagefileUsage
// rather than PrivateUsage, its twin there: Wine leaves that one 0 and counts
// the process's anonymous resident memory in this one.
std::uint64_t memoryInUse()
{
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PagefileUsage;
}

// Not ExitProcess, which would run the libraries' detach code, with the
// compiler's threads stopped wherever they were.
void endNow(int pStatus) { TerminateProcess(GetCurrentProcess(), static_cast<UINT>(pStatus)); }

bool allocationRefused() { return sAllocationRefused != 0; }

}  // namespace shader_check
