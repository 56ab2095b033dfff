#include "shader_plugin/Plugin.h"

namespace shader_plugin {

const ffgl::PluginDefaults kBuiltInDefaults = {
    .mUniqueId = "SWGL",
    .mName = "ShadeWeaverGL",
    .mDescription = "An OpenGL Shader Compiler",
    .mAbout = "ShadeWeaverGL: runs the GLSL shaders its INI file lists",
    .mMajorVersion = 1,
    .mMinorVersion = 0,
    .mType = ffgl::FF_EFFECT,
    .mMinInputFrames = 1,
    .mMaxInputFrames = 1,
};

Plugin::Plugin() : PluginBase(kBuiltInDefaults) {}

Plugin::~Plugin() = default;

}  // namespace shader_plugin
