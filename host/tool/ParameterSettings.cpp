/*
 * Turns command-line settings into parameter values on a plugin instance. A setting is split at
 * its equals sign, its key is looked up among the plugin's parameters, and a number is scaled by
 * what the plugin displays at both ends of the range. That probing writes to the live parameter,
 * so the wanted value has to be set after it. Settings are applied in order, and the first bad one
 * throws with the earlier ones already in place.
 */
#include "ParameterSettings.h"

#include <cstdlib>
#include <optional>

#include "ffglhost/HostError.h"

namespace ffgl_host_tool {
namespace {

using ffglhost::ErrorKind;
using ffglhost::HostError;

// The lowest index whose name or decimal number equals pKey wins. Names passed on the way are
// gathered for the error message.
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

// Reads a leading number and ignores what follows it, so "4.0 px" gives 4; text that starts with
// no number gives nullopt.
std::optional<double> numberIn(const std::string& pShown)
{
    char* end = nullptr;
    const double number = std::strtod(pShown.c_str(), &end);
    if (pShown.empty() || end == pShown.c_str()) return std::nullopt;
    return number;
}

// A value in the units the plugin displays maps back linearly from what it
// displays at 0 and 1; without two different numbers there, it is taken as
// normalised.
float normalisedFor(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, std::uint32_t pIndex, float pValue)
{
    const DisplayedEnds ends = displayedEnds(pPlugin, pHandle, pIndex);
    const std::optional<double> atZero = numberIn(ends.low);
    const std::optional<double> atOne = numberIn(ends.high);
    if (!atZero || !atOne || *atZero == *atOne) return pValue;
    // With 0 and 4 displayed at the ends, 1 becomes 0.25. A reversed range works too: with 10 and
    // 0, 2 becomes 0.8.
    return static_cast<float>((pValue - *atZero) / (*atOne - *atZero));
}

}  // namespace

DisplayedEnds displayedEnds(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, std::uint32_t pIndex)
{
    const ffgl::Word type = pPlugin.getParameterType(pIndex);
    if (type == ffgl::FF_TYPE_EVENT || type == ffgl::FF_TYPE_TEXT) return {};
    DisplayedEnds ends;
    if (!pPlugin.setParameter(pHandle, pIndex, 0.0f)) return {};
    ends.low = pPlugin.getParameterDisplay(pHandle, pIndex);
    // A refusal here drops the low end as well, so a caller gets both ends or neither.
    if (!pPlugin.setParameter(pHandle, pIndex, 1.0f)) return {};
    ends.high = pPlugin.getParameterDisplay(pHandle, pIndex);
    return ends;
}

void applyParameters(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, const std::vector<std::string>& pSettings)
{
    for (const std::string& setting : pSettings) {
        // The first equals sign splits, so a text value may hold more of them: a=b=c sets a to
        // "b=c".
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
            // The whole value must be a number, unlike a displayed one. An empty value needs its
            // own test, since strtof then stops at the terminator, as it does after a good number.
            if (value.empty() || *end != '\0')
                throw HostError(ErrorKind::Usage, "--param " + key + ": '" + value +
                                                      "' is not a number; give a value in the units the plugin "
                                                      "shows, such as 0.5");
            // normalisedFor runs before this call and leaves the parameter at 1 when its probe
            // succeeds; this call then puts the wanted value there.
            accepted = pPlugin.setParameter(pHandle, index, normalisedFor(pPlugin, pHandle, index, number));
        }
        if (!accepted)
            throw HostError(ErrorKind::PluginFailed, "the plugin answered FF_FAIL to set parameter (code 8) for " +
                                                         key + "=" + value);
    }
}

}  // namespace ffgl_host_tool
