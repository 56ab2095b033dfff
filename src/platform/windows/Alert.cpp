// Alerts on Windows: the system's own message box, with no owner window so
// that it does not depend on which window of the host is active.
#include "platform/Alert.h"

#include <windows.h>

namespace platform {

void alert(const char* pText, const char* pCaption) noexcept
{
    // What the user pressed changes nothing: there is only the OK button.
    MessageBoxA(nullptr, pText, pCaption, MB_OK);
}

}  // namespace platform
