// What an instance gives its shader besides the input: the time and frame
// count it keeps (the time from its InstanceClock), the sizes, and the
// parameter values the host sets. Part of the Instance class, whose build
// is Instance.cpp's.
#include <algorithm>
#include <bit>
#include <chrono>
#include <iterator>
#include <cstdio>
#include <ctime>

#include "platform/Diagnostic.h"
#include "shader_plugin/Instance.h"

namespace shader_plugin {

// The base class stores the time and writes its status over the input word, so the clock takes
// mTime only after a success. From then on the clock answers with the host's time instead of its
// own.
void Instance::setTime(ffgl::Word* pInput)
{
    InstanceBase::setTime(pInput);
    if (*pInput == ffgl::FF_SUCCESS) mClock.setHostTime(mTime);
}

void Instance::setParameter(ffgl::Word* pInput)
{
    // The record's address must be taken before the base call, which replaces it in the same word
    // with a status.
    const auto* record = ffgl::asAddress<const ffgl::SetParameterStruct>(*pInput);
    InstanceBase::setParameter(pInput);
    if (*pInput != ffgl::FF_SUCCESS || record->ParameterNumber >= mParams.size()) return;
    // An event lasts for the next frame only, whatever the value stays.
    const ffgl::ParamValue& value = mParams[record->ParameterNumber];
    // Only a true value sets the mark, and a later false does not take it back, so an event
    // pressed and released between two frames still reaches the next one.
    if (value.mParam->mType == ffgl::FF_TYPE_EVENT && value.asBool()) mEventFired[record->ParameterNumber] = 1;
}

// The word carries the parameter's index in, and FF_FAIL or the address of the text out. The text
// lives in the parameter's own buffer, so the next request for the same parameter overwrites it.
void Instance::getParameterDisplay(ffgl::Word* pInput)
{
    const std::uint32_t index = ffgl::low32(*pInput);
    if (index >= mParams.size()) {
        *pInput = ffgl::FF_FAIL;
        return;
    }
    ffgl::ParamValue& value = mParams[index];
    describeValue(index, value.mString);
    *pInput = ffgl::fromAddress(value.mString);
}

// Needs pIndex below mParams.size(), which the caller checks. Text longer than the buffer is cut
// by snprintf.
void Instance::describeValue(std::uint32_t pIndex, char (&pText)[ffgl::ParamValue::kTextSize]) const
{
    // The value as the shader gets it, whatever the kind: a position in the
    // shader's units (pixels only where the range is the render size); %g
    // so that small ranges keep their digits. A step shows its label, a
    // switch the side of 0.5 its uniform is on.
    const ffgl::ParamValue& value = mParams[pIndex];
    // Stands for a parameter without a declaration and for the kinds not singled out below.
    double shown = value.asFloat();
    if (pIndex < mConfiguration.mParameters.size()) {
        const pack::ParameterDeclaration& declaration = mConfiguration.mParameters[pIndex];
        if (declaration.mKind == pack::ParameterKind::Bool) {
            std::snprintf(pText, sizeof pText, "%s", value.asBool() ? "on" : "off");
            return;
        }
        if (declaration.mKind == pack::ParameterKind::Long && !declaration.mSteps.empty()) {
            const std::size_t step = stepIndex(value.asFloat(), declaration.mSteps.size());
            // There may be fewer labels than steps: with steps 1, 2, 4 and two labels, the third
            // step shows its number, 4.
            if (step < declaration.mStepLabels.size()) {
                std::snprintf(pText, sizeof pText, "%s", declaration.mStepLabels[step].c_str());
                return;
            }
            shown = declaration.mSteps[step];
        } else if (declaration.mInPixels) {
            // The stored value is a fraction of the viewport's side: 0.25 of a width of 1920 shows
            // as 480.
            shown = value.mValue * static_cast<double>(declaration.mComponent == 0 ? mViewport.width : mViewport.height);
        }
    }
    std::snprintf(pText, sizeof pText, "%g", shown);
}

// Call it once per drawn frame, with the program in use: advanceClock counts a frame on each call.
// The clock's values are taken first, then the parameters with their event marks.
void Instance::setFrameUniforms()
{
    // iChannelTime follows the clock too, when the program reads it.
    if (mInputs.hasClockBuiltIns() || (mChannels && mChannels->needsTime())) {
        advanceClock();
        mInputs.setClockBuiltIns(mValues);
    }
    if (mInputs.hasParameters()) mInputs.setParameters(mParams, mEventFired);
}

// Time is read with the count of frames already drawn, and only then is the count raised. At a
// fixed 30 frames a second the first frame gets time 0, delta 0 and index 0, the second 1/30, 1/30
// and 1.
void Instance::advanceClock()
{
    if (mInputs.needsTime() || (mChannels && mChannels->needsTime())) {
        const double now = mClock.at(mFramesDrawn);
        mValues.mTime = static_cast<float>(now);
        // The difference is taken between doubles, before narrowing, so that small steps keep
        // their digits after a long run.
        mValues.mTimeDelta = mFramesDrawn == 0 ? 0.0f : static_cast<float>(now - mPreviousFrameTime);
        mPreviousFrameTime = now;
    }
    mValues.mFrameIndex = mFramesDrawn++;
    if (mInputs.needsDate()) {
        const auto clock = std::chrono::system_clock::now();
        const std::time_t now = std::chrono::system_clock::to_time_t(clock);
        std::tm local{};
#ifdef _WIN32
        // The two platforms take these arguments in opposite order. Both fill the caller's tm
        // rather than a shared static one.
        localtime_s(&local, &now);
#else
        localtime_r(&now, &local);
#endif
        // The part of a second that time_t does not hold, added to the seconds below so that they
        // do not move in whole steps.
        const double fraction =
            std::chrono::duration<double>(clock - std::chrono::system_clock::from_time_t(now)).count();
        // tm counts years from 1900 and months from 0. The fourth value is seconds since local
        // midnight: half a second past 13:30:15 gives 46800 + 1800 + 15.5 = 48615.5.
        mValues.mDate[0] = static_cast<float>(local.tm_year + 1900);
        mValues.mDate[1] = static_cast<float>(local.tm_mon + 1);
        mValues.mDate[2] = static_cast<float>(local.tm_mday);
        mValues.mDate[3] = static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + fraction);
    }
}

// Returns true when the size uniforms must be set again. A program keeps its uniform values
// between frames, so an unchanged input needs no new upload. The extents are not compared, because
// the caller derives them from the same four numbers.
bool Instance::takeSizes(const ffgl::TextureStruct* pTexture, double pExtentS, double pExtentT)
{
    const std::uint32_t texture[4] = {pTexture ? pTexture->Width : 0u, pTexture ? pTexture->Height : 0u,
                                      pTexture ? pTexture->HardwareWidth : 0u, pTexture ? pTexture->HardwareHeight : 0u};
    if (mSizesTaken && texture[0] == mTakenTexture[0] && texture[1] == mTakenTexture[1] &&
        texture[2] == mTakenTexture[2] && texture[3] == mTakenTexture[3])
        return false;
    // Without this flag a first frame that has no input, whose sizes are all 0, could pass for
    // unchanged and leave the uniforms unset.
    mSizesTaken = true;
    std::copy(std::begin(texture), std::end(texture), mTakenTexture);
    // The viewport is fixed at code 18.
    mValues.mRenderSize[0] = static_cast<float>(mViewport.width);
    mValues.mRenderSize[1] = static_cast<float>(mViewport.height);
    mValues.mViewportOrigin[0] = static_cast<float>(mViewport.x);
    mValues.mViewportOrigin[1] = static_cast<float>(mViewport.y);
    mValues.mImageSize[0] = static_cast<float>(texture[0]);
    mValues.mImageSize[1] = static_cast<float>(texture[1]);
    mValues.mImageExtent[0] = static_cast<float>(pExtentS);
    mValues.mImageExtent[1] = static_cast<float>(pExtentT);
    return true;
}

// Works out each pass's buffer size for this frame, as the expressions may read parameters the
// host has just changed. The vectors were sized in preparePasses, and the result is a reference to
// a member that the next call overwrites.
const std::vector<PassSize>& Instance::passSizes()
{
    // The inputs' values in the shader's units: a long's step, a switch's 0
    // or 1.
    for (std::size_t i = 0; i < mInputParameter.size(); ++i) {
        // No parameter carries this input's name, so its value stays at the 0 preparePasses gave
        // it.
        if (mInputParameter[i] < 0) continue;
        const auto index = static_cast<std::size_t>(mInputParameter[i]);
        const pack::ParameterDeclaration& parameter = mConfiguration.mParameters[index];
        const float value = mParams[index].asFloat();
        if (parameter.mKind == pack::ParameterKind::Long && !parameter.mSteps.empty())
            mInputValues[i] = parameter.mSteps[stepIndex(value, parameter.mSteps.size())];
        else if (parameter.mKind == pack::ParameterKind::Bool || parameter.mKind == pack::ParameterKind::Event)
            mInputValues[i] = value > 0.5f ? 1.0 : 0.0;
        else
            mInputValues[i] = value;
    }
    // At least 1, so that an expression never works with an empty viewport side.
    const double width = std::max<std::uint32_t>(mViewport.width, 1);
    const double height = std::max<std::uint32_t>(mViewport.height, 1);
    for (std::size_t pass = 0; pass < mPassSizes.size(); ++pass) {
        for (int side = 0; side < 2; ++side) {
            std::optional<isf::SizeExpression>& expression = mSizeExpressions[pass][static_cast<std::size_t>(side)];
            // A side without an expression takes the viewport's own. toBufferSize then fits the
            // result to what the context allows.
            const double wanted = expression ? expression->evaluate(width, height, mInputValues) : (side == 0 ? width : height);
            const isf::BufferSize size = isf::toBufferSize(wanted, mMaxTextureSize);
            mPassSizes[pass][static_cast<std::size_t>(side)] = static_cast<std::uint32_t>(size.mPixels);
            // One flag serves all passes and sides for the instance's life; without it the same
            // note would be written again on each frame.
            if (size.mAdjustment == isf::SizeAdjustment::LoweredToMaximum && !mSizeNoted) {
                mSizeNoted = true;
                const std::string note = std::string(mFrameErrors.pluginName()) + ": " + mIsf->path() + ": pass " +
                                         std::to_string(pass + 1) + " asks for a buffer larger than the " +
                                         std::to_string(mMaxTextureSize) +
                                         " pixels a side this context allows: it is made that large (noted once)";
                platform::writeDiagnostic(note.c_str());
            }
        }
    }
    return mPassSizes;
}

}  // namespace shader_plugin
