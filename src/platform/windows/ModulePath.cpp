// Windows' loader tells a DLL its own module handle through DllMain, before
// any of its exports can be called; the handle names the file.
#include "platform/ModulePath.h"

#include <windows.h>

#include "ProcessShared.h"

namespace platform {
namespace {

HMODULE sModule = nullptr;
char sModulePath[kModulePathSize];
bool sWhole = false;

}  // namespace

const char* modulePath() noexcept { return sModulePath; }

bool modulePathIsWhole() noexcept { return sWhole; }

}  // namespace platform

// Runs for every notification (process and thread attach and detach) and
// records the same handle and path each time, so the reason does not matter
// to that. The loader lock is held here: nothing but the path query may
// run, and, as the copy is freed, its letting go of what copies share.
extern "C" BOOL WINAPI DllMain(HINSTANCE pModule, DWORD pReason, LPVOID pReserved)
{
    using namespace platform;
    if (pReason == DLL_PROCESS_DETACH) letGoOfSharedObjects(pReserved != nullptr);
    sModule = pModule;
    if (sModule != nullptr) {
        // A failed query leaves the buffer as it was; a cut one fills it,
        // unterminated before Vista, and leaves the folder unknown.
        const DWORD length = GetModuleFileNameA(sModule, sModulePath, kModulePathSize);
        sModulePath[kModulePathSize - 1] = '\0';
        if (length != 0) sWhole = length < kModulePathSize;
    }
    return TRUE;
}
