// Alerts on Windows: the system's own message box, with no owner window so
// that it does not depend on which window of the host is active; or, when a
// headless host asks for it, the same block on standard error as on Linux.
#include "platform/Alert.h"

#include <windows.h>

#include <cstdio>

#include "../AlertPolicy.h"
#include "../StderrAlert.h"

namespace platform {

void alert(const char* pText, const char* pCaption) noexcept
{
    if (alertsGoToStandardError()) {
        writeAlertBlock(stderr, pText != nullptr ? pText : "", pCaption != nullptr ? pCaption : "");
        return;
    }
    // What the user pressed changes nothing: there is only the OK button.
    MessageBoxA(nullptr, pText, pCaption, MB_OK);
}

}  // namespace platform
