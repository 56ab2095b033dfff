// The Windows side of platform/ProcessShared.h that DllMain calls.
#pragma once

namespace platform {

// This copy is being freed: it lets go of the objects it shares, and the
// last copy to go releases them. Called from DllMain (DLL_PROCESS_DETACH),
// under the loader's lock; pProcessEnding when the process is ending rather
// than the copy being freed alone.
void letGoOfSharedObjects(bool pProcessEnding) noexcept;

}  // namespace platform
