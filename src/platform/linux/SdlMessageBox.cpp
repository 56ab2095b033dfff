#include "SdlMessageBox.h"

#include <SDL2/SDL_error.h>
#include <SDL2/SDL_messagebox.h>
#include <dlfcn.h>

#include <cstdio>

namespace platform {
namespace {

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

using ShowSimpleMessageBox = decltype(&SDL_ShowSimpleMessageBox);
using GetError = decltype(&SDL_GetError);

struct SdlEntryPoints {
    ShowSimpleMessageBox mShow = nullptr;
    GetError mGetError = nullptr;
    char mLoadError[SdlFailure::kSize] = {};
};

// SDL documents SDL_ShowSimpleMessageBox as usable before SDL_Init, so the
// plugin never initialises or quits SDL: a host that uses SDL itself gets
// the same library back from dlopen, and its state is left alone. The
// library stays loaded for the rest of the process; unloading it could pull
// code away from X11 handlers it leaves installed.
SdlEntryPoints loadSdl() noexcept
{
    SdlEntryPoints entries;
    void* library = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        std::snprintf(entries.mLoadError, sizeof entries.mLoadError, "%s", why != nullptr ? why : kSdlLibrary);
        return entries;
    }
    entries.mShow = reinterpret_cast<ShowSimpleMessageBox>(dlsym(library, "SDL_ShowSimpleMessageBox"));
    entries.mGetError = reinterpret_cast<GetError>(dlsym(library, "SDL_GetError"));
    if (entries.mShow == nullptr)
        std::snprintf(entries.mLoadError, sizeof entries.mLoadError, "%s has no SDL_ShowSimpleMessageBox", kSdlLibrary);
    return entries;
}

}  // namespace

bool showSdlMessageBox(const char* pBody, const char* pTitle, SdlFailure& pFailure) noexcept
{
    static const SdlEntryPoints sSdl = loadSdl();
    if (sSdl.mShow == nullptr) {
        std::snprintf(pFailure.mReason, sizeof pFailure.mReason, "%s", sSdl.mLoadError);
        return false;
    }
    // No icon flag: the box has a title, a text and SDL's single OK button.
    if (sSdl.mShow(0, pTitle, pBody, nullptr) == 0) return true;
    const char* why = sSdl.mGetError != nullptr ? sSdl.mGetError() : nullptr;
    std::snprintf(pFailure.mReason, sizeof pFailure.mReason, "%s",
                  why != nullptr && why[0] != '\0' ? why : "SDL_ShowSimpleMessageBox failed");
    return false;
}

}  // namespace platform
