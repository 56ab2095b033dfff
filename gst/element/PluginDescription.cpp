/*
 * Sorts FreeFrame parameter types into property kinds and turns a property's value back into the
 * plugin's 0 to 1.
 */
#include "PluginDescription.h"

#include <algorithm>

#include "ffgl/FreeFrame.h"

namespace ffgl_gst {

PropertyKind propertyKindFor(std::uint32_t pFreeFrameType)
{
    switch (pFreeFrameType) {
    case ffgl::FF_TYPE_BOOLEAN: return PropertyKind::Boolean;
    case ffgl::FF_TYPE_EVENT: return PropertyKind::Event;
    case ffgl::FF_TYPE_TEXT: return PropertyKind::Text;
    default: return PropertyKind::Number;  // standard, colours, positions and any kind of later versions
    }
}

double ParameterDescription::normalisedFor(double pShown) const
{
    // The scan sets mShown only when both ends differ, so the divisor is not 0.
    const double normalised = mShown ? (pShown - mLow) / (mHigh - mLow) : pShown;
    return std::clamp(normalised, 0.0, 1.0);
}

}  // namespace ffgl_gst
