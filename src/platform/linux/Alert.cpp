// Alerts on Linux: a real dialog when there is a display to show it on,
// otherwise (or on request) a fixed block of text on standard error.
#include "platform/Alert.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "../AlertPolicy.h"
#include "../StderrAlert.h"
#include "DialogText.h"
#include "SdlMessageBox.h"

namespace platform {
namespace {

bool isSet(const char* pVariable)
{
    const char* value = std::getenv(pVariable);
    return value != nullptr && value[0] != '\0';
}

bool displayIsAvailable() { return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"); }

// A dialog may have no title bar (no window manager, or one that draws
// none), so its body starts with the caption and reads whole without it.
// SDL's box does not wrap lines, so the body comes wrapped.
std::string dialogBody(const char* pText, const char* pCaption)
{
    if (pCaption[0] == '\0') return wrapDialogText(pText);
    return wrapDialogText(std::string(pCaption) + "\n" + pText);
}

// Shows the dialog, or gives the reason it could not be shown.
bool showDialog(const char* pText, const char* pCaption, SdlFailure& pFailure) noexcept
{
    try {
        return showSdlMessageBox(dialogBody(pText, pCaption).c_str(), pCaption, pFailure);
    } catch (...) {
        // Out of memory for the body: the text alone, as it is, still says
        // what failed.
        return showSdlMessageBox(pText, pCaption, pFailure);
    }
}

// The block then says why there was no dialog, so the user can act on it
// (a missing library, no fonts for the box, a display that refused).
void writeBlockAfterFailedDialog(const char* pText, const char* pCaption, const SdlFailure& pFailure) noexcept
{
    try {
        const std::string text = std::string(pText) + "\n(no dialog could be shown: " + pFailure.mReason + ")";
        writeAlertBlock(stderr, text.c_str(), pCaption);
    } catch (...) {
        writeAlertBlock(stderr, pText, pCaption);
    }
}

}  // namespace

void alert(const char* pText, const char* pCaption) noexcept
{
    const char* text = pText != nullptr ? pText : "";
    const char* caption = pCaption != nullptr ? pCaption : "";

    if (alertsGoToStandardError() || !displayIsAvailable()) {
        writeAlertBlock(stderr, text, caption);
        return;
    }
    SdlFailure failure;
    if (showDialog(text, caption, failure)) return;
    // A user who cannot be shown a dialog still gets the message somewhere.
    writeBlockAfterFailedDialog(text, caption, failure);
}

}  // namespace platform
