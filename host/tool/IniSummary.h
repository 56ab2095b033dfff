// What the tool needs to know of a plugin's INI file: its identifier, its
// shader lists and its ISF file, read by the pack format's reader, the one
// the plugin reads it with, so that the tool sees what the plugin sees and
// refuses what it refuses, for the same reason.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace ffgl_host_tool {

struct IniSummary {
    std::string mId;  // plugin.id, or empty
    // shader.geometry, shader.vertex, shader.fragment, shader.shadertoy and
    // shader.glslviewer entries, kind by kind in that order, each kind's in
    // file order: the key without "shader." and the path as the plugin opens
    // it.
    std::vector<std::pair<std::string, std::string>> mShaders;
    std::string mIsf;  // shader.isf as the plugin opens it, or empty
    std::array<std::string, 3> mChannels;  // shader.channel1 to 3 as the plugin opens them; empty for none
    // plugin.parameter lines: the value and its line number, from 1.
    std::vector<std::pair<std::string, int>> mParameters;
};

// Reads the INI at pPath, with its shader paths as written. Throws
// HostError (PluginFile) when the file cannot be read or is refused, with
// the plugin's reason.
IniSummary readIniSummary(const std::string& pPath);

// The INI of the plugin library pLibrary, found as the plugin finds it
// (./shaders/<name>.ini when something is there, otherwise shaders/<name>.ini
// beside the library), with its shader paths as the plugin opens them. Its
// path is left in pIni, and pBase is set to the folder that relative paths
// of that INI are taken from: empty for the current directory. Throws as
// readIniSummary does, pIni and pBase set all the same.
IniSummary readPluginIni(const std::string& pLibrary, std::string& pIni, std::string& pBase);

// Where a plugin library's INI is, and pBase, as readPluginIni finds them.
std::string locatePluginIni(const std::string& pLibrary, std::string& pBase);

}  // namespace ffgl_host_tool
