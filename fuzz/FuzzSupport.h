// What both fuzzers need around the plugin: a scratch folder that becomes
// the current directory, files written byte for byte, and a failed check
// that libFuzzer sees as a crash.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fuzz {

// Keeps sanitizer reports and failed checks on the standard error the
// process started with: the fuzzers redirect descriptor 2 around every
// plugin call to read its alerts, and a report written there would be lost
// with the alerts. Call first, before anything redirects it.
void keepReportsOnStartingStderr();

// Creates a fresh folder under the system's temporary folder, makes it the
// current directory (the plugin resolves its INI and shader paths there)
// and removes it with everything in it when the process exits normally.
std::string enterScratchDirectory(const char* pPrefix);

// Writes exactly pContent to pPath, replacing what was there; aborts with
// the path when the file cannot be written, since every later check would
// then test nothing.
void writeFileBytes(const std::string& pPath, std::string_view pContent);

// A broken invariant: prints what was expected and aborts, so that
// libFuzzer keeps the input as a crash.
[[noreturn]] void fail(const std::string& pWhat);

inline void require(bool pCondition, const char* pWhat)
{
    if (!pCondition) fail(pWhat);
}

}  // namespace fuzz
