// The text form of an alert, for processes without a dialog: headless hosts
// and tests read it back from standard error, so its layout is fixed.
#pragma once

#include <cstdio>

namespace platform {

// Writes one block of the layout of ffgl/AlertBlock.h to pStream and
// flushes it.
void writeAlertBlock(std::FILE* pStream, const char* pText, const char* pCaption) noexcept;

}  // namespace platform
