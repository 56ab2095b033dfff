#include "ParameterSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <regex>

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

// The whole text as a number, or nothing.
std::optional<float> wholeNumber(const std::string& pText)
{
    char* end = nullptr;
    const float number = std::strtof(pText.c_str(), &end);
    if (pText.empty() || *end != '\0') return std::nullopt;
    return number;
}

// What the plugin displays at normalised 0 and 1 when both are numbers
// and differ: the range a value in its units may take.
struct NumericEnds {
    double mAtZero;
    double mAtOne;
    std::string mLow;   // as displayed, for messages
    std::string mHigh;
};

std::optional<NumericEnds> numericEnds(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, std::uint32_t pIndex)
{
    const DisplayedEnds ends = displayedEnds(pPlugin, pHandle, pIndex);
    const std::optional<double> atZero = numberIn(ends.mLow);
    const std::optional<double> atOne = numberIn(ends.mHigh);
    if (!atZero || !atOne || *atZero == *atOne) return std::nullopt;
    return NumericEnds{*atZero, *atOne, ends.mLow, ends.mHigh};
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

void refuseUnset(bool pAccepted, const std::string& pSetting)
{
    if (!pAccepted)
        throw HostError(ErrorKind::PluginFailed,
                        "the plugin answered FF_FAIL to set parameter (code 8) for " + pSetting);
}

// A boolean is off at normalised 0 and on at 1, whatever a plugin shows for
// it, and command lines write it in several ways.
std::optional<float> booleanWord(std::string pValue)
{
    std::transform(pValue.begin(), pValue.end(), pValue.begin(), [](unsigned char pC) { return std::tolower(pC); });
    if (pValue == "1" || pValue == "on" || pValue == "true") return 1.0f;
    if (pValue == "0" || pValue == "off" || pValue == "false") return 0.0f;
    return std::nullopt;
}

// The normalised value at which parameter pIndex shows pValue, in the
// plugin's units; pSetting names it in messages. Leaves the parameter
// set to it.
float normalisedValue(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, std::uint32_t pIndex,
                      const std::string& pSetting, const std::string& pValue)
{
    if (pPlugin.getParameterType(pIndex) == ffgl::FF_TYPE_BOOLEAN) {
        if (const std::optional<float> word = booleanWord(pValue)) {
            refuseUnset(pPlugin.setParameter(pHandle, pIndex, *word), pSetting);
            return *word;
        }
        if (wholeNumber(pValue))
            throw HostError(ErrorKind::Usage, "--param " + pSetting +
                                                  ": the parameter is a switch; give on, off, true, false, 1 or 0");
    }
    const std::optional<float> number = wholeNumber(pValue);
    float guess = number.value_or(0.0f);
    if (number) {
        // A value in the units the plugin displays maps back linearly from
        // what it displays at 0 and 1; without two different numbers there,
        // it is taken as normalised.
        if (const std::optional<NumericEnds> ends = numericEnds(pPlugin, pHandle, pIndex)) {
            const double low = std::min(ends->mAtZero, ends->mAtOne), high = std::max(ends->mAtZero, ends->mAtOne);
            const double slack = 1e-4 * (high - low);
            if (*number < low - slack || *number > high + slack)
                throw HostError(ErrorKind::Usage, "--param " + pSetting + ": " + pValue +
                                                      " is outside the parameter's range, " + ends->mLow + " to " +
                                                      ends->mHigh + " (what the plugin shows at its ends)");
            guess = static_cast<float>((*number - ends->mAtZero) / (ends->mAtOne - ends->mAtZero));
        }
    }
    refuseUnset(pPlugin.setParameter(pHandle, pIndex, guess), pSetting);
    // A display that is not the number asked for: a word, or a step.
    const std::string shown = pPlugin.getParameterDisplay(pHandle, pIndex);
    if (number ? !numberIn(shown) || showsNumber(shown, *number) : shown == pValue) return guess;
    const std::optional<float> found = normalisedShowing(pPlugin, pHandle, pIndex, pValue, guess);
    const std::string key = pSetting.substr(0, pSetting.find('='));
    if (!found && !number)
        throw HostError(ErrorKind::Usage, "--param " + key + ": '" + pValue +
                                              "' is neither a number nor a value the plugin shows; give "
                                              "a value in the units the plugin shows, such as 0.5");
    const float value = found.value_or(guess);
    refuseUnset(pPlugin.setParameter(pHandle, pIndex, value), pSetting);
    return value;
}

struct Setting {
    std::string mKey;
    std::string mValue;
};

Setting splitSetting(const std::string& pSetting)
{
    const std::size_t equals = pSetting.find('=');
    if (equals == std::string::npos || equals == 0)
        throw HostError(ErrorKind::Usage, "--param '" + pSetting + "' is not NAME=VALUE");
    return Setting{pSetting.substr(0, equals), pSetting.substr(equals + 1)};
}

// FROM:TO of two numbers; any other value is one value, a text's included.
std::optional<std::pair<std::string, std::string>> rampEnds(const std::string& pValue)
{
    static const std::regex kRamp("([-+]?[0-9.]+(?:[eE][-+]?[0-9]+)?):([-+]?[0-9.]+(?:[eE][-+]?[0-9]+)?)");
    std::smatch match;
    if (!std::regex_match(pValue, match, kRamp) || !wholeNumber(match[1]) || !wholeNumber(match[2]))
        return std::nullopt;
    return std::pair{match[1].str(), match[2].str()};
}

// Sets pSetting; a ramp's FROM when ramps are taken (pRamps), else a ramp
// is refused.
void applyOne(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, const std::string& pSetting,
              std::vector<ParameterRamp>* pRamps)
{
    const Setting setting = splitSetting(pSetting);
    const std::uint32_t index = findParameter(pPlugin, setting.mKey);
    const ffgl::Word type = pPlugin.getParameterType(index);
    if (type == ffgl::FF_TYPE_TEXT) {
        refuseUnset(pPlugin.setParameterText(pHandle, index, setting.mValue), pSetting);
        return;
    }
    auto ramp = rampEnds(setting.mValue);
    // A plugin that shows words may show "16:9" as one of them.
    if (ramp && !numericEnds(pPlugin, pHandle, index) &&
        normalisedShowing(pPlugin, pHandle, index, setting.mValue, 0.0f))
        ramp.reset();
    if (!ramp) {
        normalisedValue(pPlugin, pHandle, index, pSetting, setting.mValue);
        return;
    }
    if (pRamps == nullptr)
        throw HostError(ErrorKind::Usage, "--param " + pSetting +
                                              ": FROM:TO moves a parameter over the frames of a render; give one "
                                              "value here");
    if (type == ffgl::FF_TYPE_EVENT || type == ffgl::FF_TYPE_BOOLEAN)
        throw HostError(ErrorKind::Usage, "--param " + pSetting + ": a " +
                                              (type == ffgl::FF_TYPE_EVENT ? "trigger" : "switch") +
                                              " has no values between, so it cannot move from one to the other");
    const float last = normalisedValue(pPlugin, pHandle, index, pSetting, ramp->second);
    const float first = normalisedValue(pPlugin, pHandle, index, pSetting, ramp->first);
    pRamps->push_back(ParameterRamp{&pPlugin, pHandle, index, first, last});
}

}  // namespace

DisplayedEnds displayedEnds(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, std::uint32_t pIndex)
{
    const ffgl::Word type = pPlugin.getParameterType(pIndex);
    if (type == ffgl::FF_TYPE_EVENT || type == ffgl::FF_TYPE_TEXT) return {};
    DisplayedEnds ends;
    if (!pPlugin.setParameter(pHandle, pIndex, 0.0f)) return {};
    ends.mLow = pPlugin.getParameterDisplay(pHandle, pIndex);
    if (!pPlugin.setParameter(pHandle, pIndex, 1.0f)) return {};
    ends.mHigh = pPlugin.getParameterDisplay(pHandle, pIndex);
    return ends;
}

void applyParameters(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle, const std::vector<std::string>& pSettings)
{
    for (const std::string& setting : pSettings) applyOne(pPlugin, pHandle, setting, nullptr);
}

std::vector<ParameterRamp> applyParametersWithRamps(ffglhost::PluginLibrary& pPlugin, ffgl::Word pHandle,
                                                    const std::vector<std::string>& pSettings)
{
    std::vector<ParameterRamp> ramps;
    for (const std::string& setting : pSettings) applyOne(pPlugin, pHandle, setting, &ramps);
    return ramps;
}

void setRampsAt(const std::vector<ParameterRamp>& pRamps, std::uint64_t pNumber, std::uint64_t pFrames)
{
    // Normalised values map linearly to the units of a plugin whose display
    // is linear, so a straight line here is one in those units.
    const double along = pFrames > 1 ? static_cast<double>(pNumber - 1) / static_cast<double>(pFrames - 1) : 0.0;
    for (const ParameterRamp& ramp : pRamps) {
        const auto value = static_cast<float>(ramp.mFirst + (ramp.mLast - ramp.mFirst) * along);
        if (!ramp.mPlugin->setParameter(ramp.mHandle, ramp.mIndex, value))
            throw HostError(ErrorKind::PluginFailed, "the plugin answered FF_FAIL to set parameter (code 8) " +
                                                         std::to_string(ramp.mIndex) + " at frame " +
                                                         std::to_string(pNumber));
    }
}

}  // namespace ffgl_host_tool
