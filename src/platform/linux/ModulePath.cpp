// Linux has no loader callback with the module's handle; a constructor
// function runs at the same moment, and the dynamic loader tells which file
// holds an address of our own code.
#include "platform/ModulePath.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

namespace platform {
namespace {

char sModulePath[kModulePathSize];

// Appends pText to the buffer at pLength, keeping it NUL-terminated and
// bounded; returns the new length.
std::size_t appendBounded(std::size_t pLength, const char* pText)
{
    const std::size_t room = kModulePathSize - 1 - pLength;
    const std::size_t count = strnlen(pText, room);
    std::memcpy(sModulePath + pLength, pText, count);
    sModulePath[pLength + count] = '\0';
    return pLength + count;
}

__attribute__((constructor)) void recordModulePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&recordModulePath), &info) == 0 || info.dli_fname == nullptr)
        return;

    // The loader reports the path as the host passed it to dlopen, which may
    // be relative. Symbolic links are kept, not resolved: a link's own name
    // chooses the plugin's configuration, as a copy's name does.
    std::size_t length = 0;
    if (info.dli_fname[0] != '/') {
        char directory[kModulePathSize];
        if (getcwd(directory, sizeof directory) != nullptr) {
            length = appendBounded(length, directory);
            length = appendBounded(length, "/");
        }
    }
    appendBounded(length, info.dli_fname);
}

}  // namespace

const char* modulePath() noexcept { return sModulePath; }

}  // namespace platform
