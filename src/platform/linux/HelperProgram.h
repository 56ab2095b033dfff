// Making a helper's executable from its image (HelperProgram.cpp), for the
// start (HelperProcess.cpp).
#pragma once

#include "platform/HelperProcess.h"

namespace platform {

// Opens pProgram.mFile unless it is open: the image's sealed copy in memory
// or, where no copy can be run, the installed helper when it is the same.
bool prepareHelperProgram(HelperProgram& pProgram, StartFailure& pFailure) noexcept;

}  // namespace platform
