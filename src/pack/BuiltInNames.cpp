#include "pack/BuiltInNames.h"

#include <iterator>

namespace pack {
namespace {

using enum BuiltInSource;

constexpr BuiltInName kNames[] = {
    {"TIME", "float", EveryFrame},
    {"TIMEDELTA", "float", EveryFrame},
    {"FRAMEINDEX", "int", EveryFrame},
    {"RENDERSIZE", "vec2", EveryFrame},
    {"IMAGESIZE", "vec2", EveryFrame},
    {"IMAGEEXTENT", "vec2", EveryFrame},
    {"iTime", "float", EveryFrame},
    {"iTimeDelta", "float", EveryFrame},
    {"iFrame", "int", EveryFrame},
    {"iResolution", "vec3", EveryFrame},
    {"_inputImage_imgSize", "vec2", EveryFrame},
    {"_inputImage_imgExtent", "vec2", EveryFrame},
    {"_inputImage_imgRect", "vec4", EveryFrame},
    {"DATE", "vec4", EveryFrame},
    {"PASSINDEX", "int", EveryFrame},
    {"iDate", "vec4", EveryFrame},
    {"iFrameRate", "float", EveryFrame},
    {"u_time", "float", EveryFrame},
    {"u_delta", "float", EveryFrame},
    {"u_frame", "int", EveryFrame},
    {"u_resolution", "vec2", EveryFrame},
    {"u_date", "vec4", EveryFrame},
    {"swgl_ViewportOrigin", "vec2", EveryFrame},
    {"iMouse", "vec4", MouseParameters},
    {"u_mouse", "vec2", MouseParameters},
    {"iChannelTime", "float[4]", ChannelImages},
    {"iChannelResolution", "vec3[4]", ChannelImages},
    {"u_tex0Resolution", "vec2", ChannelImages},
};

}  // namespace

std::span<const BuiltInName> builtInNames() { return kNames; }

const BuiltInName* findBuiltInName(std::string_view pName)
{
    for (const BuiltInName& name : kNames)
        if (name.mName == pName) return &name;
    return nullptr;
}

bool isBuiltInUniformName(std::string_view pName) { return findBuiltInName(pName) != nullptr; }

}  // namespace pack
