// The files a plugin of ours builds from, found as the plugin finds them:
// its INI and every shader the INI lists, or the ISF file it names, with the
// paths the plugin opens.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace ffgl_host_tool {

struct ShaderSource {
    std::string mKind;  // geometry, vertex, fragment, shadertoy or glslviewer
    std::string mPath;  // as the plugin opens it
};

struct PluginSources {
    std::string mIni;                    // empty when no INI is found
    // The folder the INI's relative paths are taken from, as readPluginIni
    // gives it (empty: the current directory), set for a refused INI too.
    std::string mIniBase;
    std::vector<ShaderSource> mShaders;  // in the INI's order
    std::string mIsf;                    // shader.isf as the plugin opens it; empty when the INI names none
    // Both names its vertex shader may have (NAME.vs, NAME.vert), whether
    // they exist or not, so that a watcher sees one appear.
    std::vector<std::string> mIsfVertexCandidates;
    std::array<std::string, 3> mChannels;  // shader.channel1 to 3 as the plugin opens them; empty for none
    std::vector<std::pair<std::string, int>> mParameters;  // plugin.parameter values and their INI lines

    // The INI, the shaders, the ISF files and the channel images, for a
    // file watcher.
    std::vector<std::string> allFiles() const;
    // Whether a save of pFile takes the library loaded afresh, not just a
    // new instance: the plugin reads its INI, and an ISF file's header (the
    // parameters a host learns) and which vertex shader it has, once per
    // load.
    bool readOncePerLoad(const std::string& pFile) const;
};

// Never throws: an INI that cannot be read gives its path and no shaders,
// so that a watcher still sees it appear or be fixed.
PluginSources findPluginSources(const std::string& pLibrary);

}  // namespace ffgl_host_tool
