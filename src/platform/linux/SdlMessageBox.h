// A real message box through SDL2, which is loaded only when the first
// dialog is to be shown, so that a host that never sees an alert never maps
// it.
#pragma once

#include <cstddef>

namespace platform {

// Why no box could be shown, as SDL or the loader put it: a fixed buffer, so
// that reporting a failure cannot fail itself.
struct SdlFailure {
    static constexpr std::size_t kSize = 256;
    char mReason[kSize] = {};
};

// Shows a modal box with pTitle as its title, pBody as its message and one
// OK button, and returns true once the user has dismissed it. Returns false
// at once, with the reason in pFailure, when SDL2 cannot be loaded or cannot
// show the box (no display, no fonts); nothing has been shown then.
bool showSdlMessageBox(const char* pBody, const char* pTitle, SdlFailure& pFailure) noexcept;

}  // namespace platform
