// The configuration file: the plugin's identity and its shader lists, read
// the same way by the plugin, ffgl-host and the fuzzers. It is read with
// Boost.Program_options; see the README's "Configuration file" for what
// users may write in it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pack/ParameterDeclaration.h"
#include "pack/Refusal.h"

namespace pack {

// Shader file paths, exactly as the configuration gives them.
using ShaderList = std::vector<std::string>;

// What a configuration file gives. A key absent from the file leaves its
// member as initialised here.
struct Configuration {
    std::string mId;                 // plugin.id
    std::string mName;               // plugin.name
    std::string mDescription;        // plugin.description
    std::string mAbout;              // plugin.about
    std::int32_t mMajorVersion = 0;  // plugin.major_version
    std::int32_t mMinorVersion = 0;  // plugin.minor_version
    std::int32_t mMinFrames = 0;     // plugin.min_frames
    std::int32_t mMaxFrames = 0;     // plugin.max_frames
    ShaderList mGeometryShaders;     // shader.geometry, one entry per line, in file order
    ShaderList mVertexShaders;       // shader.vertex
    ShaderList mFragmentShaders;     // shader.fragment
    // shader.isf: an ISF file, which brings its shaders and parameters
    // itself; the three lists are empty then.
    std::string mIsfFile;
    // shader.shadertoy: a Shadertoy image shader, as several files (a
    // common part, then the image code) concatenated in order; and
    // shader.glslviewer, a glslViewer fragment shader. Either one replaces
    // the three lists.
    ShaderList mShadertoyFiles;
    std::string mGlslViewerFile;
    // shader.channel1 to shader.channel3: the images iChannel1 to iChannel3
    // sample, empty for none.
    std::array<std::string, 3> mChannelImages;
    std::vector<ParameterDeclaration> mParameters;  // plugin.parameter, one per line, in file order

    bool operator==(const Configuration&) const = default;
};

// A plugin.parameter line: its text, as Boost hands it over, and its line,
// from 1.
struct ParameterLine {
    std::string mText;
    std::size_t mLine = 0;
};

enum class ConfigurationStatus {
    Loaded,      // the whole file was accepted
    CannotOpen,  // missing, not a regular file, unreadable, or over kIniFileLimit
    Rejected,    // a line or a value broke the rules
};

struct ConfigurationResult {
    ConfigurationStatus mStatus = ConfigurationStatus::Loaded;
    // Everything the file gives when Loaded; otherwise nothing of the file,
    // not even what stood before the fault.
    Configuration mValues;
    // Why a Rejected file was refused, or for CannotOpen why a file that is
    // there cannot be read; empty when Loaded. Its file is empty for a text
    // parsed alone.
    Refusal mRefusal;
    // When Loaded, the plugin.parameter lines as the file gives them, in
    // order: what tools point a shader author at.
    std::vector<ParameterLine> mParameterLines;
};

// Reads the file at pPath (relative paths against the current directory)
// whole, if it is a regular file of at most kIniFileLimit bytes, without
// waiting (platform::readRegularFile). Never alerts: what to tell the user
// is the caller's. May throw std::bad_alloc while parsing.
ConfigurationResult loadConfiguration(const std::string& pPath);

// The same rules applied to a file's content; its status is never
// CannotOpen. A UTF-8 byte order mark at the start is skipped.
ConfigurationResult parseConfiguration(std::string_view pContent);

}  // namespace pack
