// What the tool needs to know of a plugin's INI file without the plugin's
// own reader: its identifier, its shader lists and its ISF file. It reads the
// lines the way the plugin does ([section] prefixes, '#' comments, blanks
// and one pair of enclosing quotes removed) but checks nothing: a line it
// does not understand is passed over, since the plugin will judge the file
// when it loads it.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace ffgl_host_tool {

struct IniSummary {
    std::string id;  // plugin.id as written, or empty
    // shader.geometry, shader.vertex and shader.fragment lines in file
    // order: the key without "shader." and the path as written.
    std::vector<std::pair<std::string, std::string>> shaders;
    std::string isf;  // shader.isf as written, or empty
    // shader.shadertoy and shader.glslviewer lines are in shaders too, as
    // "shadertoy" and "glslviewer"; shader.channel1 to 3 as written.
    std::array<std::string, 3> channels;
    // plugin.parameter lines: the value and its line number, from 1.
    std::vector<std::pair<std::string, int>> parameters;
};

// Throws HostError (PluginFile) when the file cannot be read.
IniSummary readIniSummary(const std::string& pPath);

// Where a plugin library's INI is, chosen as the plugin chooses it:
// ./shaders/<name>.ini when something is there, otherwise shaders/<name>.ini
// beside the library. pBase is set to the folder that relative shader paths
// of that INI are taken from: empty for the current directory.
std::string locatePluginIni(const std::string& pLibrary, std::string& pBase);

}  // namespace ffgl_host_tool
