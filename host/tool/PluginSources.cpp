#include "PluginSources.h"

#include <algorithm>

#include "IniSummary.h"
#include "IsfFile.h"
#include "ffglhost/HostError.h"

namespace ffgl_host_tool {

std::vector<std::string> PluginSources::allFiles() const
{
    std::vector<std::string> files;
    if (!mIni.empty()) files.push_back(mIni);
    for (const ShaderSource& shader : mShaders) files.push_back(shader.mPath);
    if (!mIsf.empty()) files.push_back(mIsf);
    files.insert(files.end(), mIsfVertexCandidates.begin(), mIsfVertexCandidates.end());
    for (const std::string& channel : mChannels)
        if (!channel.empty()) files.push_back(channel);
    return files;
}

bool PluginSources::readOncePerLoad(const std::string& pFile) const
{
    // The plugin reads a Shadertoy or glslViewer shader at load too, to
    // tell an effect from a source.
    for (const ShaderSource& shader : mShaders)
        if ((shader.mKind == "shadertoy" || shader.mKind == "glslviewer") && shader.mPath == pFile) return true;
    return pFile == mIni || (!mIsf.empty() && pFile == mIsf) ||
           std::find(mIsfVertexCandidates.begin(), mIsfVertexCandidates.end(), pFile) != mIsfVertexCandidates.end();
}

PluginSources findPluginSources(const std::string& pLibrary)
{
    PluginSources sources;
    try {
        // With the paths as the plugin opens them.
        const IniSummary summary = readPluginIni(pLibrary, sources.mIni, sources.mIniBase);
        for (const auto& [kind, path] : summary.mShaders) sources.mShaders.push_back({kind, path});
        sources.mChannels = summary.mChannels;
        sources.mParameters = summary.mParameters;
        if (!summary.mIsf.empty()) {
            sources.mIsf = summary.mIsf;
            sources.mIsfVertexCandidates = isfVertexCandidates(sources.mIsf);
        }
    } catch (const ffglhost::HostError&) {
        // The plugin reports an unreadable or refused INI itself, in the
        // same words: the tool then reads nothing of it either.
    }
    return sources;
}

}  // namespace ffgl_host_tool
