// Failed consistency checks of the framework reach the user as alerts, like
// every other failure they should see.
#pragma once

namespace shader_plugin {

// Routes ffgl's assertion reports to platform::alert, captioned "Assertion
// failed", the text naming the expression, its source file and line.
// Idempotent.
void connectAssertionAlerts() noexcept;

}  // namespace shader_plugin
