#include "ParameterSettings.h"

#include <cstdlib>
#include <optional>

#include "ffglhost/HostError.h"

namespace ffgl_host_tool {
namespace {

using ffglhost::ErrorKind;
using ffglhost::HostError;

std::uint32_t findParameter(ffglhost::PluginLibrary& pPlugin, const std::string& pKey)
{
    const std::uint32_t count = pPlugin.getNumParameters();
    std::string names;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = pPlugin.getParameterName(i);
        if (name == pKey || std::to_string(i) == pKey) return i;
        names += (names.empty() ? "" : ", ") + name;
    }
    throw HostError(ErrorKind::Usage, "the plugin has no parameter '" + pKey + "'" +
                                          (count == 0 ? std::string(": it has no parameters at all")
                                                      : "; it has " + names + " (or give the number, 0 to " +
                                                            std::to_string(count - 1) + ")"));
}

std::optional<double> displayedNumber(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, std::uint32_t pIndex)
{
    const std::string shown = pPlugin.getParameterDisplay(pHandle, pIndex);
    char* end = nullptr;
    const double number = std::strtod(shown.c_str(), &end);
    if (shown.empty() || end == shown.c_str()) return std::nullopt;
    return number;
}

// FreeFrame gives a host no range, only normalised values and the display
// of the current one (code 7). A plugin that displays its values in its own
// units, linearly, shows the range at 0 and 1; a value in those units maps
// back from there. Events are not probed: setting one to 1 fires it.
float normalisedFor(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, std::uint32_t pIndex, float pValue)
{
    if (pPlugin.getParameterType(pIndex) == ffgl::FF_TYPE_EVENT) return pValue;
    if (!pPlugin.setParameter(pHandle, pIndex, 0.0f)) return pValue;
    const std::optional<double> atZero = displayedNumber(pPlugin, pHandle, pIndex);
    if (!pPlugin.setParameter(pHandle, pIndex, 1.0f)) return pValue;
    const std::optional<double> atOne = displayedNumber(pPlugin, pHandle, pIndex);
    if (!atZero || !atOne || *atZero == *atOne) return pValue;
    return static_cast<float>((pValue - *atZero) / (*atOne - *atZero));
}

}  // namespace

void applyParameters(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, const std::vector<std::string>& pSettings)
{
    for (const std::string& setting : pSettings) {
        const std::size_t equals = setting.find('=');
        if (equals == std::string::npos || equals == 0)
            throw HostError(ErrorKind::Usage, "--param '" + setting + "' is not NAME=VALUE");
        const std::string key = setting.substr(0, equals);
        const std::string value = setting.substr(equals + 1);
        const std::uint32_t index = findParameter(pPlugin, key);

        bool accepted;
        if (pPlugin.getParameterType(index) == ffgl::FF_TYPE_TEXT) {
            accepted = pPlugin.setParameterText(pHandle, index, value);
        } else {
            char* end = nullptr;
            const float number = std::strtof(value.c_str(), &end);
            if (value.empty() || *end != '\0')
                throw HostError(ErrorKind::Usage, "--param " + key + ": '" + value +
                                                      "' is not a number; give a value in the units the plugin "
                                                      "shows, such as 0.5");
            accepted = pPlugin.setParameter(pHandle, index, normalisedFor(pPlugin, pHandle, index, number));
        }
        if (!accepted)
            throw HostError(ErrorKind::PluginFailed, "the plugin answered FF_FAIL to set parameter (code 8) for " +
                                                         key + "=" + value);
    }
}

}  // namespace ffgl_host_tool
