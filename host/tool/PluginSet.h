// check and info take several plugins, or folders of them, as a host's
// plugin folder holds them, and warn about what makes copies collide there.
#pragma once

#include <string>
#include <vector>

#include "ffgl/FreeFrame.h"

namespace ffgl_host_tool {

// The arguments with every folder replaced by the plugin files in it (by
// the platform's library suffix, sorted by name). Throws HostError (Usage)
// for a folder that holds none.
std::vector<std::string> expandPluginFolders(const std::vector<std::string>& pArguments);

// What a host tells plugins apart by, as one plugin's get info gave it.
struct PluginIdentity {
    std::string mPath;
    ffgl::PluginInfoStruct mInfo;
};

// One line for each problem a host would have with these plugins together:
// two paths that are one file (a link: the loader opens it once, so both
// read the first one's INI), two plugins with one identifier (hosts keep
// one of them), and a name that fills all 16 characters (a longer one was
// cut there).
std::vector<std::string> collisionWarnings(const std::vector<PluginIdentity>& pPlugins);

}  // namespace ffgl_host_tool
