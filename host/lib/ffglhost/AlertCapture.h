// Alerts raised by a plugin, taken from its standard error.
//
// With SHADEWEAVERGL_ALERTS=stderr in its environment, a plugin writes each
// alert to standard error instead of showing a message box, as a block of
// the layout of ffgl/AlertBlock.h, which the plugin's writer shares:
//
//     ==== alert: <caption> ====\n<text>\n==== end alert ====\n
//
// AlertCapture sets that variable, redirects file descriptor 2 (the C
// run-time's on Windows, which a DLL shares with its host) while a
// plugin call runs, parses the blocks out of what was written and passes
// everything else on to the real standard error.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ffgl/AlertBlock.h"

namespace ffglhost {

struct Alert {
    std::string mCaption;
    std::string mText;

    bool operator==(const Alert&) const = default;
};

struct ParsedOutput {
    std::vector<Alert> mAlerts;  // in the order written
    std::string mOther;          // everything outside complete blocks, in order
};

// Splits captured standard error into alert blocks and other text. A block
// that is not complete (no end line) counts as other text.
ParsedOutput parseAlerts(std::string_view pOutput);

// The environment variable and value that make plugins write alerts to
// standard error.
constexpr const char* kAlertsVariable = ffgl::alert_block::kVariable;
constexpr const char* kAlertsToStderr = ffgl::alert_block::kToStandardError;

class AlertCapture {
public:
    // Sets SHADEWEAVERGL_ALERTS=stderr unless the variable is already set.
    // Plugins may read it when loaded, so this must run before the plugin is
    // loaded; PluginLibrary calls it when it is given a capture.
    static void requestStderrAlerts();

    AlertCapture();
    ~AlertCapture();

    AlertCapture(const AlertCapture&) = delete;
    AlertCapture& operator=(const AlertCapture&) = delete;

    // Runs pCall with file descriptor 2 redirected to a temporary file (not a
    // pipe: a plugin writing a long log must not block), then restores it,
    // even when pCall throws. Alerts found are appended to alerts() and given
    // to the alert handler; other text goes to the pass-through handler.
    // Calls do not nest.
    void capture(const std::function<void()>& pCall);

    const std::vector<Alert>& alerts() const { return mAlerts; }
    std::vector<Alert> takeAlerts();  // returns and clears
    void clear() { mAlerts.clear(); }

    // Called for each alert as it is found; none by default.
    void setAlertHandler(std::function<void(const Alert&)> pHandler);
    // Receives non-alert output; by default it is written to standard error.
    void setPassThrough(std::function<void(std::string_view)> pHandler);

private:
    void dispatchOutput(std::string_view pOutput);
    int captureFile();

    std::vector<Alert> mAlerts;
    std::function<void(const Alert&)> mAlertHandler;
    std::function<void(std::string_view)> mPassThrough;
    bool mCapturing = false;
    int mFile = -1;  // the temporary file, made on the first capture
};

}  // namespace ffglhost
