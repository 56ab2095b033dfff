// Where the plugins that become elements are: the folders ffgl-host looks
// in for a plugin given by name (host/tool/PluginSearch.cpp), in its order,
// so that "ffgl-host render Sepia" and "ffgl-sepia" are the same file. The
// tool's code is not a library the element may link, so the rule is kept
// here too; tests/gst holds the two to the same answers.
#pragma once

#include <string>
#include <vector>

namespace ffgl_gst {

// Every entry of $FFGL_PATH (colon-separated; empty entries are skipped),
// then ~/.ffgl, /usr/local/lib/ffgl and /usr/lib/ffgl.
std::vector<std::string> pluginFolders();

// What the registry watches, so that it scans again when a plugin file or
// an INI beside one changes: the variables (FFGL_PATH; HOME with its folder)
// and the fixed folders, as gst_plugin_add_dependency takes them.
struct WatchedPaths {
    std::vector<std::string> mVariables;
    std::vector<std::string> mFolders;
};
WatchedPaths watchedPaths();

// The plugin files of pFolder (by the library suffix, regular files and
// links to them), sorted by name, as absolute paths, since the registry
// keeps them for processes of any current directory; none when the folder
// does not exist.
std::vector<std::string> pluginFilesIn(const std::string& pFolder);

}  // namespace ffgl_gst
