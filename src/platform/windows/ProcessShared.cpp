#include "platform/ProcessShared.h"

#include <windows.h>

#include <cinttypes>
#include <cstdio>

namespace platform {

// The process's own environment block (not the C run-time's copy), which
// every module of the process reads alike.
void* processSharedObject(const char* pName, void* (*pMake)()) noexcept
{
    char kept[64];
    const DWORD length = GetEnvironmentVariableA(pName, kept, sizeof kept);
    if (length > 0 && length < sizeof kept) {
        unsigned long process = 0;
        std::uintptr_t address = 0;
        if (std::sscanf(kept, "%lu:%" SCNxPTR, &process, &address) == 2 && process == GetCurrentProcessId() &&
            address != 0)
            return reinterpret_cast<void*>(address);
    }
    void* object = pMake();
    if (object == nullptr) return nullptr;
    char value[64];
    std::snprintf(value, sizeof value, "%lu:%" PRIxPTR, static_cast<unsigned long>(GetCurrentProcessId()),
                  reinterpret_cast<std::uintptr_t>(object));
    SetEnvironmentVariableA(pName, value);
    return object;
}

}  // namespace platform
