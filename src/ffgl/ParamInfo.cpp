#include "ffgl/ParamInfo.h"

#include <cstring>

#include "ffgl/Assert.h"

namespace ffgl {

float ParamInfo::normalisedDefault() const
{
    // The comparisons' direction and strictness settle ties and NaN.
    const float t = mMin < mDefault ? mDefault : mMin;
    const float r = t < mMax ? t : mMax;
    const float range = mMax - mMin;
    if (range == 0.0f) return 0.0f;
    // With a range of -1 to 3, a default of 1 gives 0.5, and 9 is first cut to 3 and gives 1.
    return (r - mMin) / range;
}

ParamValue::ParamValue(const ParamInfo& pParam) : mParam(&pParam)
{
    // The default string marks a text here, not mType, so a definition must keep the two in
    // agreement.
    if (pParam.mDefaultString != nullptr) {
        mValue = 0.0f;
        copyParamText(mString, pParam.mDefaultString);
    } else {
        mValue = pParam.normalisedDefault();
        std::memset(mString, 0, sizeof mString);
    }
}

float ParamValue::asFloat() const
{
    FFGL_ASSERT(mParam->mDefaultString == nullptr);
    const double min = mParam->mMin;
    const double max = mParam->mMax;
    return static_cast<float>((max - min) * static_cast<double>(mValue) + min);
}

bool ParamValue::asBool() const
{
    FFGL_ASSERT(mParam->mDefaultString == nullptr);
    // On above one half, the one rule for a switch everywhere: its uniform,
    // its display, an event's firing and the host's own idea of a toggle.
    return mValue > 0.5f;
}

void copyParamText(char (&pDestination)[ParamValue::kTextSize], const char* pSource)
{
    const std::size_t length = strnlen(pSource, ParamValue::kTextSize - 1);
    std::memcpy(pDestination, pSource, length);
    std::memset(pDestination + length, 0, ParamValue::kTextSize - length);
}

}  // namespace ffgl
