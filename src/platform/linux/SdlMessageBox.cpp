#include "platform/linux/SdlMessageBox.h"

#include <SDL2/SDL_messagebox.h>
#include <dlfcn.h>

namespace platform {
namespace {

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

using ShowSimpleMessageBox = decltype(&SDL_ShowSimpleMessageBox);

// SDL documents SDL_ShowSimpleMessageBox as usable before SDL_Init, so the
// plugin never initialises or quits SDL: a host that uses SDL itself gets
// the same library back from dlopen, and its state is left alone. The
// library stays loaded for the rest of the process; unloading it could pull
// code away from X11 handlers it leaves installed.
ShowSimpleMessageBox loadShowSimpleMessageBox() noexcept
{
    void* library = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    return reinterpret_cast<ShowSimpleMessageBox>(dlsym(library, "SDL_ShowSimpleMessageBox"));
}

}  // namespace

bool showSdlMessageBox(const char* pText, const char* pCaption) noexcept
{
    static const ShowSimpleMessageBox sShow = loadShowSimpleMessageBox();
    if (sShow == nullptr) return false;
    // No icon flag: the box has a title, a text and SDL's single OK button.
    return sShow(0, pCaption, pText, nullptr) == 0;
}

}  // namespace platform
