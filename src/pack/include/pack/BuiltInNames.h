// The uniforms the plugin sets itself, by name: one table for the plugin,
// which refuses a parameter that would take one, and for ffgl-host check,
// which says who sets each uniform of a program.
#pragma once

#include <span>
#include <string_view>

namespace pack {

enum class BuiltInSource {
    EveryFrame,       // before every frame, from the time, the sizes and the pass
    MouseParameters,  // from the first xpos and ypos parameters, in pixels
    ChannelImages,    // from a Shadertoy or glslViewer shader's channel images
};

struct BuiltInName {
    std::string_view mName;
    std::string_view mType;  // the GLSL type it is set as
    BuiltInSource mSource;
};

// Every built-in, the ISF, Shadertoy and glslViewer names and the plugin's
// own (swgl_) included.
std::span<const BuiltInName> builtInNames();

// The entry of pName, or nullptr for a name the plugin does not set itself.
const BuiltInName* findBuiltInName(std::string_view pName);

// True for names that the plugin sets itself (TIME, iResolution...): a
// parameter may not take them.
bool isBuiltInUniformName(std::string_view pName);

}  // namespace pack
