// What an instance gives its shader besides the input: the time and frame
// count it keeps, and the parameter values the host sets.
#include <bit>
#include <cstdio>

#include "shader_plugin/Instance.h"

namespace shader_plugin {

void Instance::setTime(ffgl::Word* pInput)
{
    InstanceBase::setTime(pInput);
    if (*pInput == ffgl::FF_SUCCESS) mHostTimeSent = true;
}

void Instance::setParameter(ffgl::Word* pInput)
{
    const auto* record = ffgl::asAddress<const ffgl::SetParameterStruct>(*pInput);
    InstanceBase::setParameter(pInput);
    if (*pInput != ffgl::FF_SUCCESS || record->ParameterNumber >= mParams.size()) return;
    // An event lasts for the next frame only, whatever the value stays.
    const ffgl::ParamValue& value = mParams[record->ParameterNumber];
    if (value.mParam->mType == ffgl::FF_TYPE_EVENT && value.mValue > 0.5f) mEventFired[record->ParameterNumber] = 1;
}

void Instance::getParameterDisplay(ffgl::Word* pInput)
{
    const std::uint32_t index = ffgl::low32(*pInput);
    if (index >= mParams.size()) {
        *pInput = ffgl::FF_FAIL;
        return;
    }
    // The value as the shader gets it, whatever the kind: a position in the
    // shader's units, not in pixels; %g so that small ranges keep their
    // digits.
    ffgl::ParamValue& value = mParams[index];
    std::snprintf(value.mString, sizeof value.mString, "%g", static_cast<double>(value.asFloat()));
    *pInput = ffgl::fromAddress(value.mString);
}

FrameValues Instance::nextFrameValues(const ffgl::TextureStruct& pTexture, double pExtentS, double pExtentT)
{
    FrameValues values;
    if (mInputs.needsTime()) {
        const double now = mHostTimeSent
                               ? mTime
                               : std::chrono::duration<double>(std::chrono::steady_clock::now() - mBuilt).count();
        values.mTime = static_cast<float>(now);
        values.mTimeDelta = mFramesDrawn == 0 ? 0.0f : static_cast<float>(now - mPreviousFrameTime);
        mPreviousFrameTime = now;
    }
    values.mFrameIndex = mFramesDrawn++;
    values.mRenderSize[0] = static_cast<float>(mViewport.width);
    values.mRenderSize[1] = static_cast<float>(mViewport.height);
    values.mImageSize[0] = static_cast<float>(pTexture.Width);
    values.mImageSize[1] = static_cast<float>(pTexture.Height);
    values.mImageExtent[0] = static_cast<float>(pExtentS);
    values.mImageExtent[1] = static_cast<float>(pExtentT);
    return values;
}

}  // namespace shader_plugin
