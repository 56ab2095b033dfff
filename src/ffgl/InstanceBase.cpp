/*
 * Keeps one instance's parameter values and answers the host's questions about them through a
 * single word that carries both argument and reply. The constructor gives each definition of the
 * plugin a value at the same position, so a parameter number from the host indexes mParams once
 * findValue has checked it. Numbers are stored normalised in mValue; mString holds a text value,
 * or for numbers the last text built for display.
 */
#include "ffgl/InstanceBase.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "ffgl/Assert.h"
#include "ffgl/PluginBase.h"

namespace ffgl {

InstanceBase::InstanceBase(PluginBase* pPlugin, const Word* pInput) : mPlugin(pPlugin)
{
    // The record is copied, so the host's own need not outlive this call.
    if (const auto* viewport = asAddress<const ViewportStruct>(*pInput))
        mViewport = *viewport;
    else
        mViewport = ViewportStruct{0, 0, 0, 0};

    const ParamInfo* P = mPlugin->getParamInfo();
    const std::uint32_t count = mPlugin->getParamCount();
    // getParameterDisplay and getParameter hand out addresses inside these elements, so the vector
    // must not reallocate once the host can call.
    mParams.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        FFGL_ASSERT(P[ i ].mIndex == i);
        mParams.emplace_back(P[i]);
    }
}

InstanceBase::~InstanceBase() = default;

void InstanceBase::getParameterDisplay(Word* pInput)
{
    ParamValue* value = findValue(low32(*pInput));
    if (value == nullptr) {
        *pInput = FF_FAIL;
        return;
    }
    *pInput = fromAddress(value->mString);
    const char* format = mPlugin->getParamFormat(value->mParam->mType);
    // The reply already points at mString, so a type without a format shows whatever text is
    // there.
    if (format == nullptr) return;

    double shown;
    switch (value->mParam->mType) {
    case FF_TYPE_BOOLEAN:
    case FF_TYPE_EVENT:
    case FF_TYPE_RED:
    case FF_TYPE_GREEN:
    case FF_TYPE_BLUE:
    case FF_TYPE_ALPHA:
    case FF_TYPE_STANDARD:
        shown = value->asFloat();
        break;
    case FF_TYPE_XPOS:
        // Positions scale with the viewport, not with the parameter's range: 0.25 in a width of
        // 1920 shows as 480.00.
        shown = static_cast<double>(mViewport.width) * value->mValue;
        break;
    case FF_TYPE_YPOS:
        shown = static_cast<double>(mViewport.height) * value->mValue;
        break;
    case FF_TYPE_TEXT:
        // Leaving here also keeps a text format away from the double passed below.
        return;  // the text is the value itself
    default:
        *pInput = FF_FAIL;
        return;
    }
    // snprintf cuts the text to fit the value's 256 bytes with its NUL.
    std::snprintf(value->mString, sizeof value->mString, format, shown);
}

void InstanceBase::setParameter(Word* pInput)
{
    const auto* record = asAddress<const SetParameterStruct>(*pInput);
    ParamValue* value = record ? findValue(record->ParameterNumber) : nullptr;
    if (value == nullptr) {
        *pInput = FF_FAIL;
        return;
    }
    if (value->mParam->mType == FF_TYPE_TEXT) {
        const char* text = asAddress<const char>(record->NewParameterValue);
        if (text == nullptr) {
            *pInput = FF_FAIL;
            return;
        }
        // Copied, so the host may reuse its text after the call.
        copyParamText(value->mString, text);
    } else {
        // The low half is reinterpreted, not converted: 0x3F000000 becomes 0.5. Nothing clamps it.
        value->mValue = std::bit_cast<float>(low32(record->NewParameterValue));
    }
    *pInput = FF_SUCCESS;
}

void InstanceBase::getParameter(Word* pInput)
{
    const ParamValue* value = findValue(low32(*pInput));
    if (value == nullptr)
        *pInput = FF_FAIL;
    else if (value->mParam->mType == FF_TYPE_TEXT)
        *pInput = fromAddress(value->mString);
    else
        *pInput = std::bit_cast<std::uint32_t>(value->mValue);
}

void InstanceBase::getInputStatus(Word* pInput) { *pInput = 1; }

// Drawing belongs to derived classes; without an override the host is told of failure.
void InstanceBase::processOpenGL(Word* pInput) { *pInput = FF_FAIL; }

void InstanceBase::setTime(Word* pInput)
{
    // Hosts pass the address of a 64-bit float: the time in seconds.
    const auto* seconds = asAddress<const double>(*pInput);
    if (seconds == nullptr) {
        *pInput = FF_FAIL;
        return;
    }
    mTime = *seconds;
    *pInput = FF_SUCCESS;
}

float InstanceBase::paramFloat(std::uint32_t pIndex) const
{
    if (!FFGL_ASSERT(pIndex < mParams.size())) return 0.0f;
    return mParams[pIndex].asFloat();
}

bool InstanceBase::paramBool(std::uint32_t pIndex) const
{
    if (!FFGL_ASSERT(pIndex < mParams.size())) return false;
    return mParams[pIndex].asBool();
}

ParamValue* InstanceBase::findValue(std::uint32_t pIndex)
{
    return pIndex < mParams.size() ? &mParams[pIndex] : nullptr;
}

}  // namespace ffgl
