// Plugins given by name alone ("ffgl-host render Invert ..."), found in the
// folders where FreeFrame GL plugins are installed on Linux, as LADSPA and
// LV2 hosts find theirs.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ffglhost/PluginFolders.h"

namespace ffgl_host_tool {

// The folders looked in, in order (the host library's rule, which the
// GStreamer elements follow too).
using ffglhost::pluginSearchFolders;

// pArgument itself when it holds a slash or names an existing file, as
// before names were searched for. Otherwise the first file pArgument.so
// (pArgument when it already ends in .so) in pluginSearchFolders(), told on
// pNote. Throws HostError (PluginFile) naming every folder when none holds
// it.
std::string findPlugin(const std::string& pArgument, std::ostream& pNote);

}  // namespace ffgl_host_tool
