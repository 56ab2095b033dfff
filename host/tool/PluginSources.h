// The files a plugin of ours builds from, found as the plugin finds them:
// its INI and every shader the INI lists, with the paths the plugin opens.
#pragma once

#include <string>
#include <vector>

namespace ffgl_host_tool {

struct ShaderSource {
    std::string kind;  // geometry, vertex or fragment
    std::string path;  // as the plugin opens it
};

struct PluginSources {
    std::string ini;                    // empty when no INI is found
    std::vector<ShaderSource> shaders;  // in the INI's order

    // The INI and the shaders, for a file watcher.
    std::vector<std::string> allFiles() const;
};

// Never throws: an INI that cannot be read gives its path and no shaders,
// so that a watcher still sees it appear or be fixed.
PluginSources findPluginSources(const std::string& pLibrary);

}  // namespace ffgl_host_tool
