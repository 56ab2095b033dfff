// Linux has no loader callback with the module's handle; a constructor
// function runs at the same moment, and the dynamic loader tells which file
// holds an address of our own code.
#include "platform/ModulePath.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace platform {
namespace {

char sModulePath[kModulePathSize];
bool sWhole = false;

// Stores the end of the parts put together, as much as the buffer holds. A
// path too long for it keeps its end rather than its start: the file name is
// all the plugin takes from it, and a plugin installed deep in the file
// system must still find the INI of its own name. Allocates nothing, since
// it runs while the library is being loaded.
void storePathEnd(std::initializer_list<std::string_view> pParts)
{
    std::size_t total = 0;
    for (const std::string_view part : pParts) total += part.size();
    std::size_t skip = total > kModulePathSize - 1 ? total - (kModulePathSize - 1) : 0;
    std::size_t length = 0;
    for (std::string_view part : pParts) {
        const std::size_t skipped = std::min(skip, part.size());
        skip -= skipped;
        part.remove_prefix(skipped);
        std::memcpy(sModulePath + length, part.data(), part.size());
        length += part.size();
    }
    sModulePath[length] = '\0';
    sWhole = total == length && length > 0;
}

__attribute__((constructor)) void recordModulePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&recordModulePath), &info) == 0 || info.dli_fname == nullptr)
        return;

    // The loader reports the path as the host passed it to dlopen, which may
    // be relative. Symbolic links are kept, not resolved: a link's own name
    // chooses the plugin's configuration, as a copy's name does.
    char directory[PATH_MAX];
    if (info.dli_fname[0] != '/' && getcwd(directory, sizeof directory) != nullptr)
        storePathEnd({directory, "/", info.dli_fname});
    else
        storePathEnd({info.dli_fname});
    // Without the current directory a relative path would be taken from
    // whatever directory is current when the INI is read.
    if (sModulePath[0] != '/') sWhole = false;
}

}  // namespace

const char* modulePath() noexcept { return sModulePath; }

bool modulePathIsWhole() noexcept { return sWhole; }

}  // namespace platform
