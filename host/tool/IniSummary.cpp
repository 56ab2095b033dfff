#include "IniSummary.h"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "ffglhost/HostError.h"
#include "platform/FileRead.h"

namespace ffgl_host_tool {
namespace {

constexpr std::size_t kIniFileLimit = 8u * 1024 * 1024;  // the plugin's own

std::string trimmed(const std::string& pText)
{
    const auto first = pText.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return pText.substr(first, pText.find_last_not_of(" \t\r\n") - first + 1);
}

std::string withoutEnclosingQuotes(const std::string& pValue)
{
    if (pValue.size() >= 2 && (pValue.front() == '"' || pValue.front() == '\'') && pValue.back() == pValue.front())
        return pValue.substr(1, pValue.size() - 2);
    return pValue;
}

}  // namespace

IniSummary readIniSummary(const std::string& pPath)
{
    // As the plugin reads it: a pipe or a device among the INIs would
    // otherwise block the tool for good, or feed it without end.
    std::string content;
    if (platform::readRegularFile(pPath, kIniFileLimit, content) != platform::FileReadStatus::Read)
        throw ffglhost::HostError(ffglhost::ErrorKind::PluginFile,
                                  "cannot read " + pPath + ": check that it is an ordinary file of at most 8 MiB "
                                  "that may be read");
    std::istringstream file(content);
    IniSummary summary;
    std::string prefix;
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        line = trimmed(line.substr(0, line.find('#')));
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            prefix = trimmed(line.substr(1, line.size() - 2));
            if (!prefix.empty() && prefix.back() != '.') prefix += '.';
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = prefix + trimmed(line.substr(0, equals));
        const std::string value = withoutEnclosingQuotes(trimmed(line.substr(equals + 1)));
        if (key == "plugin.id")
            summary.id = value;
        else if (key == "shader.geometry" || key == "shader.vertex" || key == "shader.fragment" ||
                 key == "shader.shadertoy" || key == "shader.glslviewer")
            summary.shaders.emplace_back(key.substr(7), value);
        else if (key.starts_with("shader.channel") && key.size() == 15 && key[14] >= '1' && key[14] <= '3')
            summary.channels[static_cast<std::size_t>(key[14] - '1')] = value;
        else if (key == "plugin.parameter")
            summary.parameters.emplace_back(value, number);
        else if (key == "shader.isf")
            summary.isf = value;
    }
    return summary;
}

std::string locatePluginIni(const std::string& pLibrary, std::string& pBase)
{
    const std::filesystem::path library(pLibrary);
    std::string name = library.filename().string();
    name = name.substr(0, name.find('.'));
    const std::string here = "./shaders/" + name + ".ini";
    std::error_code error;
    if (std::filesystem::symlink_status(here, error).type() != std::filesystem::file_type::not_found) {
        pBase.clear();
        return here;
    }
    pBase = std::filesystem::absolute(library, error).parent_path().string();
    return pBase + "/shaders/" + name + ".ini";
}

}  // namespace ffgl_host_tool
