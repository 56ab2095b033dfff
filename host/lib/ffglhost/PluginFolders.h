// Where a FreeFrame GL plugin named without a path is looked for on Linux,
// by ffgl-host and the GStreamer elements alike: the folders of FFGL_PATH
// (separated by ':'), then ~/.ffgl, /usr/local/lib/ffgl and /usr/lib/ffgl.
#pragma once

#include <string>
#include <vector>

namespace ffglhost {

inline constexpr const char* kPluginPathVariable = "FFGL_PATH";
inline constexpr const char* kHomePluginFolder = ".ffgl";  // below $HOME
inline constexpr const char* kSystemPluginFolders[] = {"/usr/local/lib/ffgl", "/usr/lib/ffgl"};

// The folders, in that order, as the environment gives them now.
std::vector<std::string> pluginSearchFolders();

}  // namespace ffglhost
