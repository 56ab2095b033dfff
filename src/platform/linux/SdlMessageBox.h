// A real message box through SDL2, which is loaded only when the first
// dialog is to be shown, so that a host that never sees an alert never maps
// it.
#pragma once

namespace platform {

// Shows a modal box with the caption as its title, the text and one OK
// button, and returns true once the user has dismissed it. Returns false
// at once when SDL2 cannot be loaded or cannot show the box (for instance
// when no display can be opened); nothing has been shown then.
bool showSdlMessageBox(const char* pText, const char* pCaption) noexcept;

}  // namespace platform
