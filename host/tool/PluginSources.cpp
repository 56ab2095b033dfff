/*
 * Finds the INI that belongs to a library file and turns the shader paths it lists into paths that
 * can be opened.
 */
#include "PluginSources.h"

#include "IniSummary.h"
#include "ffglhost/HostError.h"

namespace ffgl_host_tool {

std::vector<std::string> PluginSources::allFiles() const
{
    std::vector<std::string> files;
    if (!ini.empty()) files.push_back(ini);
    for (const ShaderSource& shader : shaders) files.push_back(shader.path);
    return files;
}

PluginSources findPluginSources(const std::string& pLibrary)
{
    PluginSources sources;
    std::string base;
    sources.ini = locatePluginIni(pLibrary, base);
    try {
        const IniSummary summary = readIniSummary(sources.ini);
        for (const auto& [kind, path] : summary.shaders) {
            const bool relative = !path.empty() && path.front() != '/';
            // With the base "/opt/fx", "a.frag" becomes "/opt/fx/a.frag"; an absolute path, an
            // empty path or an empty base leaves the listed text unchanged.
            sources.shaders.push_back({kind, relative && !base.empty() ? base + "/" + path : path});
        }
    } catch (const ffglhost::HostError&) {
        // The plugin reports an unreadable INI itself.
    }
    return sources;
}

}  // namespace ffgl_host_tool
