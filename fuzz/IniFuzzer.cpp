// Arbitrary bytes as the plugin's INI file, written to the very path the
// plugin reads and taken through the same loading a host's first call runs:
// the configuration loader, then the whole Plugin with its records and its
// alert. Checked on every input:
//   - reading the file gives what parsing its bytes gives (status, values,
//     reason), and a file that exists is never "cannot open";
//   - a rejected file gives nothing of itself and says why;
//   - the Plugin alerts exactly once for a rejected file, never otherwise
//     (but once, at most, for an ISF file that an accepted one names and
//     that cannot be read or taken), and its records hold the file's
//     identity or, when rejected, the built-in one.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "ffglhost/AlertCapture.h"
#include "platform/ModulePath.h"
#include "pack/ConfigFile.h"
#include "pack/ConfigPath.h"
#include "shader_plugin/Plugin.h"

namespace {

using namespace pack;
using shader_plugin::kBuiltInDefaults;
using shader_plugin::Plugin;

std::string sIniPath;  // ./shaders/<this program's name>.ini, rewritten for every input
ffglhost::AlertCapture* sAlerts = nullptr;

std::string statusName(ConfigurationStatus pStatus)
{
    switch (pStatus) {
    case ConfigurationStatus::Loaded: return "loaded";
    case ConfigurationStatus::CannotOpen: return "cannot open";
    case ConfigurationStatus::Rejected: return "rejected";
    }
    return "?";
}

// How much of pText a field of pSize bytes shows: the characters that fit
// whole, read from the start. A byte that starts no well-formed sequence
// (by lead byte and continuation bytes) counts as a character of its own.
std::size_t fieldLength(const std::string& pText, std::size_t pSize)
{
    std::size_t at = 0;
    while (at < pText.size()) {
        const auto lead = static_cast<unsigned char>(pText[at]);
        std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4 ? 4 : 1;
        for (std::size_t i = 1; i < length; ++i)
            if (at + i >= pText.size() || (static_cast<unsigned char>(pText[at + i]) & 0xC0) != 0x80) length = 1;
        if (at + length > pSize) return length == 1 ? pSize : at;
        at += length;
    }
    return at;
}

// A field of a fixed record holds what fits of the text, cut before a
// character that would not fit whole, and zeros.
template <std::size_t N>
bool fieldHolds(const char (&pField)[N], const std::string& pText)
{
    char expected[N] = {};
    std::memcpy(expected, pText.data(), fieldLength(pText, N));
    return std::memcmp(pField, expected, N) == 0;
}

// A NUL-terminated copy of the text, inner zero bytes included.
bool textHolds(const char* pText, const std::string& pExpected)
{
    return pText != nullptr && std::memcmp(pText, pExpected.c_str(), pExpected.size() + 1) == 0;
}

void checkLoaderAgreesWithParser(std::string_view pContent, const ConfigurationResult& pFromFile)
{
    const ConfigurationResult fromText = parseConfiguration(pContent);
    fuzz::require(pFromFile.mStatus != ConfigurationStatus::CannotOpen, "an existing file was reported unopenable");
    if (pFromFile.mStatus != fromText.mStatus)
        fuzz::fail("the file was " + statusName(pFromFile.mStatus) + " but its bytes were " + statusName(fromText.mStatus));
    fuzz::require(pFromFile.mValues == fromText.mValues, "the file and its bytes gave different values");
    fuzz::require(pFromFile.mRefusal.mReason == fromText.mRefusal.mReason, "the file and its bytes were rejected for different reasons");
    if (pFromFile.mStatus == ConfigurationStatus::Rejected) {
        fuzz::require(pFromFile.mValues == Configuration{}, "a rejected file gave values of its own");
        fuzz::require(!pFromFile.mRefusal.mReason.empty(), "a file was rejected without a reason");
    } else {
        fuzz::require(pFromFile.mRefusal.mReason.empty(), "an accepted file came with a reason");
    }
}

// The records after construction: the file's identity, or the built-in one.
void checkRecordsOf(const Plugin& pPlugin, const ConfigurationResult& pResult)
{
    const ffgl::PluginInfoStruct& info = pPlugin.pluginInfo();
    const ffgl::PluginExtendedInfoStruct& extended = pPlugin.pluginExtendedInfo();
    // An ISF file that the INI names, and the plugin takes, brings the kind,
    // the texts and the parameters.
    const bool namesIsf = pResult.mStatus == ConfigurationStatus::Loaded && !pResult.mValues.mIsfFile.empty();
    // So does a Shadertoy or glslViewer shader that reads no input.
    const bool namesDialect = pResult.mStatus == ConfigurationStatus::Loaded &&
                              (!pResult.mValues.mShadertoyFiles.empty() || !pResult.mValues.mGlslViewerFile.empty());
    fuzz::require(info.APIMajorVersion == 1 && info.APIMinorVersion == 500 &&
                      (info.PluginType == ffgl::FF_EFFECT ||
                       ((namesIsf || namesDialect) && info.PluginType == ffgl::FF_SOURCE)),
                  "the configuration changed a field it does not own");
    if (pResult.mStatus == ConfigurationStatus::Loaded) {
        const Configuration& values = pResult.mValues;
        fuzz::require(fieldHolds(info.PluginUniqueID, values.mId), "PluginUniqueID is not plugin.id cut to four bytes");
        fuzz::require(fieldHolds(info.PluginName, values.mName), "PluginName is not plugin.name cut to 16 bytes");
        fuzz::require(extended.PluginMajorVersion == static_cast<std::uint32_t>(values.mMajorVersion) &&
                          extended.PluginMinorVersion == static_cast<std::uint32_t>(values.mMinorVersion),
                      "the versions are not the file's");
        if (namesIsf && pPlugin.isfEffect() != nullptr) return;
        fuzz::require(textHolds(extended.Description, values.mDescription) && textHolds(extended.About, values.mAbout),
                      "the description or about text is not the file's");
        fuzz::require(pPlugin.configuration() == values, "the plugin does not hold what the file gives");
    } else {
        const ffgl::PluginDefaults& builtIn = kBuiltInDefaults;
        fuzz::require(fieldHolds(info.PluginUniqueID, builtIn.mUniqueId) && fieldHolds(info.PluginName, builtIn.mName),
                      "a rejected file changed the built-in identity");
        fuzz::require(textHolds(extended.Description, builtIn.mDescription), "a rejected file changed the description");
        fuzz::require(pPlugin.configuration() == Configuration{}, "a rejected file gave the plugin values");
    }
}

void checkPluginRecords(const ConfigurationResult& pResult)
{
    // Built and destroyed inside the capture, since both may alert; checked
    // outside it, so that a failed check reaches the real standard error.
    std::optional<Plugin> plugin;
    sAlerts->capture([&] { plugin.emplace(); });
    checkRecordsOf(*plugin, pResult);
    sAlerts->capture([&] { plugin.reset(); });
    const std::vector<ffglhost::Alert> alerts = sAlerts->takeAlerts();
    if (pResult.mStatus == ConfigurationStatus::Rejected) {
        fuzz::require(alerts.size() == 1 && alerts[0].mCaption == "Invalid ini file",
                      "a rejected file did not give exactly one \"Invalid ini file\" alert");
        fuzz::require(alerts[0].mText.starts_with(sIniPath), "the alert for a rejected file does not name the file");
    } else if (!pResult.mValues.mIsfFile.empty()) {
        // The ISF file it names is read when the plugin is built: one alert
        // when it cannot be read or taken.
        fuzz::require(alerts.size() <= 1, "an accepted file naming an ISF file raised more than one alert");
        if (!alerts.empty() && alerts[0].mCaption != "Can't open shader file" && alerts[0].mCaption != "Invalid ISF file")
            fuzz::fail("an accepted file naming an ISF file raised the alert " + alerts[0].mCaption);
    } else {
        if (!alerts.empty()) fuzz::fail("an accepted file raised the alert " + alerts[0].mCaption);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::keepReportsOnStartingStderr();
    ffglhost::AlertCapture::requestStderrAlerts();
    sAlerts = new ffglhost::AlertCapture;
    fuzz::enterScratchDirectory("shadeweaver-ini-fuzz");
    std::filesystem::create_directory("shaders");
    sIniPath = deriveConfigPath(platform::modulePath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize)
{
    const std::string_view content(reinterpret_cast<const char*>(pData), pSize);
    fuzz::writeFileBytes(sIniPath, content);
    const ConfigurationResult fromFile = loadConfiguration(sIniPath);
    checkLoaderAgreesWithParser(content, fromFile);
    checkPluginRecords(fromFile);
    return 0;
}
