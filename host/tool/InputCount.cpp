/*
 * Asks a plugin for its least and greatest number of input frames, and turns a mismatch with the
 * inputs given into a usage error.
 */
#include "InputCount.h"

#include <string>

#include "ffglhost/HostError.h"

namespace ffgl_host_tool {

using ffglhost::ErrorKind;
using ffglhost::HostError;

InputCount inputCountOf(ffglhost::HostSession& pSession)
{
    // The two capabilities are asked of an effect alone.
    if (pSession.info().PluginType != ffgl::FF_EFFECT) return InputCount{0, 0};
    const std::uint32_t minimum = pSession.plugin().getPluginCaps(ffgl::Capability::MinimumInputFrames);
    const std::uint32_t maximum = pSession.plugin().getPluginCaps(ffgl::Capability::MaximumInputFrames);
    InputCount count;
    // A bound answered with FF_FAIL keeps its default of 1: minimum FF_FAIL and maximum 2 give 1
    // to 2.
    if (minimum != ffgl::FF_FAIL) count.mMinimum = minimum;
    if (maximum != ffgl::FF_FAIL) count.mMaximum = maximum;
    return count;
}

void requireInputsGiven(ffglhost::HostSession& pSession, bool pHaveSecond)
{
    const InputCount count = inputCountOf(pSession);
    // A plugin of 1 to 2 passes both tests with or without a second input; 2 to 2 without one
    // stops here.
    if (!pHaveSecond && count.mMinimum >= 2)
        throw HostError(ErrorKind::Usage, pSession.pluginLabel() + " takes " +
                                              (count.mMinimum == 2 ? "two" : std::to_string(count.mMinimum)) +
                                              " inputs: give the second with --input2 FILE");
    if (pHaveSecond && count.mMaximum < 2)
        throw HostError(ErrorKind::Usage, pSession.pluginLabel() +
                                              (count.mMaximum == 0 ? " takes no input" : " takes one input") +
                                              ": --input2 is for a plugin of two, such as an ISF transition; leave "
                                              "it out");
}

}  // namespace ffgl_host_tool
