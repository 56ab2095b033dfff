// Notes for whoever diagnoses a setup, as opposed to alerts for the user:
// nothing waits for them, so they may be written in the middle of a show.
#pragma once

namespace platform {

// Writes one line (no line end in pLine) where a developer looks: standard
// error on Linux, the debugger's output (OutputDebugString) on Windows.
// Never throws, never blocks on a user.
void writeDiagnostic(const char* pLine) noexcept;

}  // namespace platform
