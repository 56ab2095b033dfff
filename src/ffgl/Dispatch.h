// Routing of one host call to the process-wide plugin or to an instance.
#pragma once

#include <cstdint>

#include "ffgl/FreeFrame.h"

namespace ffgl {

class PluginBase;

// Calls the operation that the code names and returns the input word as the
// operation left it. May throw whatever the operation throws: EntryPoint.h
// keeps exceptions from reaching the host.
Word dispatch(PluginBase& pPlugin, std::uint32_t pCode, Word pInput, Word pInstance);

}  // namespace ffgl
