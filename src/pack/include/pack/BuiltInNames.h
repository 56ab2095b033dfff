// The uniforms the plugin sets itself, by name: one table for the plugin,
// which refuses a parameter that would take one, and for ffgl-host check,
// which says who sets each uniform of a program.
#pragma once

#include <cstddef>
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
// own (swgl_) included. The EveryFrame ones come first, in the order of the
// plugin's ShaderInputs::BuiltIn, which checks it as it compiles.
inline constexpr BuiltInName kBuiltInNames[] = {
    {"TIME", "float", BuiltInSource::EveryFrame},
    {"TIMEDELTA", "float", BuiltInSource::EveryFrame},
    {"FRAMEINDEX", "int", BuiltInSource::EveryFrame},
    {"RENDERSIZE", "vec2", BuiltInSource::EveryFrame},
    {"IMAGESIZE", "vec2", BuiltInSource::EveryFrame},
    {"IMAGEEXTENT", "vec2", BuiltInSource::EveryFrame},
    {"iTime", "float", BuiltInSource::EveryFrame},
    {"iTimeDelta", "float", BuiltInSource::EveryFrame},
    {"iFrame", "int", BuiltInSource::EveryFrame},
    {"iResolution", "vec3", BuiltInSource::EveryFrame},
    {"_inputImage_imgSize", "vec2", BuiltInSource::EveryFrame},
    {"_inputImage_imgExtent", "vec2", BuiltInSource::EveryFrame},
    {"_inputImage_imgRect", "vec4", BuiltInSource::EveryFrame},
    {"DATE", "vec4", BuiltInSource::EveryFrame},
    {"PASSINDEX", "int", BuiltInSource::EveryFrame},
    {"iDate", "vec4", BuiltInSource::EveryFrame},
    {"iFrameRate", "float", BuiltInSource::EveryFrame},
    {"u_time", "float", BuiltInSource::EveryFrame},
    {"u_delta", "float", BuiltInSource::EveryFrame},
    {"u_frame", "int", BuiltInSource::EveryFrame},
    {"u_resolution", "vec2", BuiltInSource::EveryFrame},
    {"u_date", "vec4", BuiltInSource::EveryFrame},
    {"swgl_ViewportOrigin", "vec2", BuiltInSource::EveryFrame},
    {"iMouse", "vec4", BuiltInSource::MouseParameters},
    {"u_mouse", "vec2", BuiltInSource::MouseParameters},
    {"iChannelTime", "float[4]", BuiltInSource::ChannelImages},
    {"iChannelResolution", "vec3[4]", BuiltInSource::ChannelImages},
    {"u_tex0Resolution", "vec2", BuiltInSource::ChannelImages},
};
inline constexpr std::size_t kEveryFrameBuiltIns = 23;

std::span<const BuiltInName> builtInNames();

// The entry of pName, or nullptr for a name the plugin does not set itself.
const BuiltInName* findBuiltInName(std::string_view pName);

// True for names that the plugin sets itself (TIME, iResolution...): a
// parameter may not take them.
bool isBuiltInUniformName(std::string_view pName);

}  // namespace pack
