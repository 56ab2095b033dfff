/*
 * Maps a parameter type number to a fixed English name through a single switch. The names are
 * string literals, so a caller may keep the pointer, must not free it, and has to test it for null
 * before printing.
 */
#include "ffgl_gst/ParameterTypeNames.h"

#include "ffgl/FreeFrame.h"

namespace ffgl_gst {

const char* parameterTypeName(std::uint32_t pType)
{
    switch (pType) {
    case ffgl::FF_TYPE_BOOLEAN: return "boolean";
    case ffgl::FF_TYPE_EVENT: return "event";
    case ffgl::FF_TYPE_RED: return "red";
    case ffgl::FF_TYPE_GREEN: return "green";
    case ffgl::FF_TYPE_BLUE: return "blue";
    case ffgl::FF_TYPE_XPOS: return "x position";
    case ffgl::FF_TYPE_YPOS: return "y position";
    case ffgl::FF_TYPE_STANDARD: return "standard";
    case ffgl::FF_TYPE_ALPHA: return "alpha";
    case ffgl::FF_TYPE_TEXT: return "text";
    default: return nullptr;
    }
}

}  // namespace ffgl_gst
