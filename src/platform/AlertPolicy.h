// Where alerts go, the same on every platform: SHADEWEAVERGL_ALERTS=stderr
// is how headless hosts and tests keep an alert from waiting for a user
// who is not there, on Linux as on Windows, where a message box would block
// a host with no one to press OK.
#pragma once

namespace platform {

// True when the environment has SHADEWEAVERGL_ALERTS=stderr. Read on every
// alert, so that a host may set it at any time before the first one.
bool alertsGoToStandardError() noexcept;

}  // namespace platform
