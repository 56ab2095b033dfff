// Routing of one host call to the process-wide plugin or to an instance.
#pragma once

#include <cstdint>

#include "ffgl/FreeFrame.h"

namespace ffgl {

class PluginBase;

// Calls the operation that the code names and returns the input word as the
// operation left it. The plugin's live instances (PluginBase::liveInstances)
// are kept here: a handle that code 18 gives is recorded, and code 19 forgets
// it once released. The instance codes (7, 8, 9, 16, 17, 20) and code 19 act
// on a recorded handle only; any other instance word gets FF_FAIL and is
// never read. May throw whatever the operation throws: EntryPoint.h keeps
// exceptions from reaching the host.
Word dispatch(PluginBase& pPlugin, std::uint32_t pCode, Word pInput, Word pInstance);

}  // namespace ffgl
