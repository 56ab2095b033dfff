// Plugin files on Linux: shared objects loaded with dlopen, RTLD_NOW so that
// a missing symbol fails here rather than in the middle of a show.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ffglhost/LibraryLoader.h"

namespace ffglhost::library_loader {

std::string checkPluginFile(const std::string& pPath)
{
    struct stat status{};
    if (stat(pPath.c_str(), &status) != 0)
        return std::string(std::strerror(errno)) + "; check the path (build the plugin first?)";
    if (!S_ISREG(status.st_mode)) return "not a regular file; give the plugin's .so file";
    if (access(pPath.c_str(), R_OK) != 0) return "not readable; check its permissions";
    return {};
}

void* openLibrary(const std::string& pPath, std::string& pReason)
{
    // Without a slash dlopen searches the library path, not the current folder.
    const std::string loadPath = pPath.find('/') == std::string::npos ? "./" + pPath : pPath;
    dlerror();
    void* library = dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        pReason = reason ? reason : "unknown reason";
    }
    return library;
}

void* findFunction(void* pLibrary, const char* pName) { return dlsym(pLibrary, pName); }

void closeLibrary(void* pLibrary) { dlclose(pLibrary); }

}  // namespace ffglhost::library_loader
