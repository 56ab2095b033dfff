/*
 * Keeps the object's address in an environment variable as decimal process id, colon, hex address.
 * A value that is missing, does not parse or carries another process's id leads to a new object.
 */
#include "platform/ProcessShared.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace platform {

void* processSharedObject(const char* pName, void* (*pMake)()) noexcept
{
    if (const char* kept = std::getenv(pName)) {
        long process = 0;
        std::uintptr_t address = 0;
        if (std::sscanf(kept, "%ld:%" SCNxPTR, &process, &address) == 2 && process == getpid() && address != 0)
            return reinterpret_cast<void*>(address);
    }
    void* object = pMake();
    if (object == nullptr) return nullptr;
    char value[64];
    std::snprintf(value, sizeof value, "%ld:%" PRIxPTR, static_cast<long>(getpid()), reinterpret_cast<std::uintptr_t>(object));
    // Overwrites, so a value inherited from a parent process gives way.
    setenv(pName, value, 1);
    return object;
}

}  // namespace platform
