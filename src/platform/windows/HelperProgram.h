// Making a helper's executable from its image (HelperProgram.cpp), for the
// start (HelperProcess.cpp).
#pragma once

#include <windows.h>

#include <string>

#include "platform/HelperProcess.h"

namespace platform {

// The file the helper is to start from, open so that nobody may change it
// until it is closed, and compared with the image; pProgram.mPath names it.
// INVALID_HANDLE_VALUE when there is none.
HANDLE openHelperProgram(HelperProgram& pProgram, StartFailure& pFailure) noexcept;

// The system's words for an error code.
std::string systemMessage(DWORD pError);

}  // namespace platform
