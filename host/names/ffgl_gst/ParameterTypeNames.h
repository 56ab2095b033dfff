// The plain names of FreeFrame parameter types (code 15's replies), as
// ffgl-host info lists a plugin's parameters and gst-inspect describes the
// element's properties, so that the two always say the same.
#pragma once

#include <cstdint>

namespace ffgl_gst {

// "boolean", "x position", ...; null for a number that is no parameter type
// of FreeFrame's, for which each caller says what it makes of it.
const char* parameterTypeName(std::uint32_t pType);

}  // namespace ffgl_gst
