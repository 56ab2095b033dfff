// Alerts on Linux: a real dialog when there is a display to show it on,
// otherwise (or on request) a fixed block of text on standard error.
#include "platform/Alert.h"

#include <cstdlib>
#include <cstring>

#include "platform/linux/SdlMessageBox.h"
#include "platform/linux/StderrAlert.h"

namespace platform {
namespace {

bool isSet(const char* pVariable)
{
    const char* value = std::getenv(pVariable);
    return value != nullptr && value[0] != '\0';
}

// SHADEWEAVERGL_ALERTS=stderr is how headless hosts and tests keep an alert
// from waiting for a user who is not there. It is read on every alert, so a
// host may set it at any time before the first one.
bool alertsGoToStandardError()
{
    const char* value = std::getenv("SHADEWEAVERGL_ALERTS");
    return value != nullptr && std::strcmp(value, "stderr") == 0;
}

bool displayIsAvailable() { return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"); }

}  // namespace

void alert(const char* pText, const char* pCaption) noexcept
{
    const char* text = pText != nullptr ? pText : "";
    const char* caption = pCaption != nullptr ? pCaption : "";

    if (!alertsGoToStandardError() && displayIsAvailable() && showSdlMessageBox(text, caption))
        return;
    // A user who cannot be shown a dialog still gets the message somewhere.
    writeAlertBlock(stderr, text, caption);
}

}  // namespace platform
