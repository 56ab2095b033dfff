#include "ParameterSettings.h"

#include <algorithm>
#include <cmath>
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
    return static_cast<float>((pValue - *atZero) / (*atOne - *atZero));
}

// FreeFrame lists no steps of a parameter: a value that the plugin shows as
// a word ("green"), or one that the linear map misses because the steps are
// not evenly spaced (2, 3, 4, 6, 8), is looked for among the displays of
// normalised values tried in order. The nearest display to the linear guess
// wins, so that a smooth range is still set exactly where asked.
constexpr int kProbes = 1024;

std::optional<float> normalisedShowing(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, std::uint32_t pIndex,
                                       const std::string& pShown, float pGuess)
{
    std::optional<float> best;
    for (int i = 0; i <= kProbes; ++i) {
        const float value = static_cast<float>(i) / kProbes;
        if (!pPlugin.setParameter(pHandle, pIndex, value)) return std::nullopt;
        if (pPlugin.getParameterDisplay(pHandle, pIndex) != pShown) continue;
        if (!best || std::abs(value - pGuess) < std::abs(*best - pGuess)) best = value;
    }
    return best;
}

bool showsNumber(const std::string& pShown, float pNumber)
{
    const std::optional<double> shown = numberIn(pShown);
    return shown && std::abs(*shown - pNumber) <= 1e-4 * std::max(1.0, std::abs(*shown));
}

}  // namespace

DisplayedEnds displayedEnds(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, std::uint32_t pIndex)
{
    const ffgl::Word type = pPlugin.getParameterType(pIndex);
    if (type == ffgl::FF_TYPE_EVENT || type == ffgl::FF_TYPE_TEXT) return {};
    DisplayedEnds ends;
    if (!pPlugin.setParameter(pHandle, pIndex, 0.0f)) return {};
    ends.low = pPlugin.getParameterDisplay(pHandle, pIndex);
    if (!pPlugin.setParameter(pHandle, pIndex, 1.0f)) return {};
    ends.high = pPlugin.getParameterDisplay(pHandle, pIndex);
    return ends;
}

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
            const bool isNumber = !value.empty() && *end == '\0';
            const float guess = isNumber ? normalisedFor(pPlugin, pHandle, index, number) : 0.0f;
            accepted = pPlugin.setParameter(pHandle, index, guess);
            // A display that is not the number asked for: a word, or a step.
            const std::string shown = pPlugin.getParameterDisplay(pHandle, index);
            if (accepted && (isNumber ? numberIn(shown) && !showsNumber(shown, number) : shown != value)) {
                const std::optional<float> found = normalisedShowing(pPlugin, pHandle, index, value, guess);
                if (!found && !isNumber)
                    throw HostError(ErrorKind::Usage, "--param " + key + ": '" + value +
                                                          "' is neither a number nor a value the plugin shows; give "
                                                          "a value in the units the plugin shows, such as 0.5");
                accepted = pPlugin.setParameter(pHandle, index, found.value_or(guess));
            }
        }
        if (!accepted)
            throw HostError(ErrorKind::PluginFailed, "the plugin answered FF_FAIL to set parameter (code 8) for " +
                                                         key + "=" + value);
    }
}

}  // namespace ffgl_host_tool
