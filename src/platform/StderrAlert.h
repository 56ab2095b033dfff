// The text form of an alert, for processes without a dialog: headless hosts
// and tests read it back from standard error, so its layout is fixed.
#pragma once

#include <cstdio>

namespace platform {

// Writes exactly "==== alert: <caption> ====\n<text>\n==== end alert ====\n"
// to pStream and flushes it. Caption and text are written as passed, with no
// escaping: a reader finds the end by its line, not by parsing the text.
void writeAlertBlock(std::FILE* pStream, const char* pText, const char* pCaption) noexcept;

}  // namespace platform
