// --param NAME=VALUE on the command line, applied with code 8.
#pragma once

#include <string>
#include <vector>

#include "ffglhost/PluginLibrary.h"

namespace ffgl_host_tool {

// Finds each parameter by name or number and sets it: a text parameter to
// the text, any other to the number, in the units the plugin displays the
// parameter in (code 7) when it shows them linearly, else normalised 0..1.
// Throws HostError
// (Usage) for an unknown parameter or a value that is not a number, and
// (PluginFailed) when the plugin refuses the value.
void applyParameters(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, const std::vector<std::string>& pSettings);

// What the instance displays (code 7) for parameter pIndex at normalised 0
// and at 1: FreeFrame gives a host no range, and a plugin that displays its
// values in its own units shows it there. Both empty for an event (setting
// one to 1 fires it) and a text. Leaves the parameter at 1.
struct DisplayedEnds {
    std::string low;
    std::string high;
};
DisplayedEnds displayedEnds(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, std::uint32_t pIndex);

}  // namespace ffgl_host_tool
