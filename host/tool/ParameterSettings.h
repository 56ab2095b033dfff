// --param NAME=VALUE on the command line, applied with code 8, and
// NAME=FROM:TO, which render moves over its frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ffglhost/PluginLibrary.h"

namespace ffgl_host_tool {

// Finds each parameter by name or number and sets it: a text parameter to
// the text, any other to the number, in the units the plugin displays the
// parameter in (code 7) when it shows them linearly, else normalised 0..1;
// a boolean also to on, off, true or false. Throws HostError
// (Usage) for an unknown parameter, a value that is not a number, a number
// outside what the plugin displays at normalised 0 and 1, and a ramp
// (FROM:TO), which only render moves; and (PluginFailed) when the plugin
// refuses the value.
void applyParameters(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, const std::vector<std::string>& pSettings);

// A parameter that NAME=FROM:TO moves over a render: its normalised value
// at the first frame and at the last.
struct ParameterRamp {
    ffglhost::PluginLibrary* mPlugin;
    ffgl::Word mHandle;
    std::uint32_t mIndex;
    float mFirst;
    float mLast;
};

// applyParameters for render: a setting NAME=FROM:TO, both numbers, sets
// FROM and is returned, for setRampsAt to move frame by frame.
std::vector<ParameterRamp> applyParametersWithRamps(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle,
                                                    const std::vector<std::string>& pSettings);

// Sets every ramp to its value at frame pNumber (from 1) of pFrames: FROM
// at the first frame, TO at the last, in a straight line between in the
// plugin's units. Throws HostError (PluginFailed) when the plugin refuses it.
void setRampsAt(const std::vector<ParameterRamp>& pRamps, std::uint64_t pNumber, std::uint64_t pFrames);

// What the instance displays (code 7) for parameter pIndex at normalised 0
// and at 1: FreeFrame gives a host no range, and a plugin that displays its
// values in its own units shows it there. Both empty for an event (setting
// one to 1 fires it) and a text. Leaves the parameter at 1.
struct DisplayedEnds {
    std::string mLow;
    std::string mHigh;
};
DisplayedEnds displayedEnds(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, std::uint32_t pIndex);

}  // namespace ffgl_host_tool
