#include "PluginSources.h"

#include <algorithm>

#include "IniSummary.h"
#include "IsfFile.h"
#include "ffglhost/HostError.h"

namespace ffgl_host_tool {

std::vector<std::string> PluginSources::allFiles() const
{
    std::vector<std::string> files;
    if (!ini.empty()) files.push_back(ini);
    for (const ShaderSource& shader : shaders) files.push_back(shader.path);
    if (!isf.empty()) files.push_back(isf);
    files.insert(files.end(), isfVertexCandidates.begin(), isfVertexCandidates.end());
    for (const std::string& channel : channels)
        if (!channel.empty()) files.push_back(channel);
    return files;
}

bool PluginSources::readOncePerLoad(const std::string& pFile) const
{
    // The plugin reads a Shadertoy or glslViewer shader at load too, to
    // tell an effect from a source.
    for (const ShaderSource& shader : shaders)
        if ((shader.kind == "shadertoy" || shader.kind == "glslviewer") && shader.path == pFile) return true;
    return pFile == ini || (!isf.empty() && pFile == isf) ||
           std::find(isfVertexCandidates.begin(), isfVertexCandidates.end(), pFile) != isfVertexCandidates.end();
}

PluginSources findPluginSources(const std::string& pLibrary)
{
    PluginSources sources;
    std::string base;
    try {
        // With the paths as the plugin opens them.
        const IniSummary summary = readPluginIni(pLibrary, sources.ini, base);
        for (const auto& [kind, path] : summary.shaders) sources.shaders.push_back({kind, path});
        sources.channels = summary.channels;
        sources.parameters = summary.parameters;
        if (!summary.isf.empty()) {
            sources.isf = summary.isf;
            sources.isfVertexCandidates = isfVertexCandidates(sources.isf);
        }
    } catch (const ffglhost::HostError&) {
        // The plugin reports an unreadable or refused INI itself, in the
        // same words: the tool then reads nothing of it either.
    }
    return sources;
}

}  // namespace ffgl_host_tool
