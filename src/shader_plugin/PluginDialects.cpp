// The kind of a plugin whose INI names a Shadertoy or glslViewer shader.
// Part of the Plugin class, which Plugin.cpp builds from the configuration.
#include <string_view>
#include <vector>

#include "isf/Dialects.h"
#include "platform/FileRead.h"
#include "shader_plugin/Plugin.h"
#include "shader_plugin/TextFiles.h"

namespace shader_plugin {

void Plugin::takeDialectKind()
{
    const bool shadertoy = !mConfiguration.mShadertoyFiles.empty();
    if (!shadertoy && mConfiguration.mGlslViewerFile.empty()) return;
    std::vector<std::string> texts;
    for (const std::string& path : shadertoy ? mConfiguration.mShadertoyFiles
                                             : std::vector<std::string>{mConfiguration.mGlslViewerFile}) {
        std::string& text = texts.emplace_back();
        if (platform::readRegularFile(path, pack::kShaderFileLimit, text) != platform::FileReadStatus::Read) return;
    }
    const std::vector<std::string_view> parts(texts.begin(), texts.end());
    const bool readsInput =
        shadertoy ? isf::shadertoyReadsChannel(parts, 0) : isf::glslViewerReadsTexture(parts.front(), 0);
    if (!readsInput) {
        mPluginInfo.PluginType = ffgl::FF_SOURCE;
        setInputFrames(0, 0);
    }
}

}  // namespace shader_plugin
