/*
 * Loads a plugin's configuration and reshapes it into an IniSummary. readIniSummary starts from
 * the configuration's own path, readPluginIni finds it from the library's path, and both end in
 * summaryOf, which turns a failed load into a HostError and otherwise copies the values over.
 * locatePluginIni runs the same search just for the paths it yields.
 */
#include "IniSummary.h"

#include "ffglhost/HostError.h"
#include "pack/ConfigFile.h"
#include "pack/ConfigLookup.h"
#include "pack/TextFiles.h"

namespace ffgl_host_tool {
namespace {

IniSummary summaryOf(const pack::ConfigurationResult& pResult, const std::string& pPath)
{
    // Both failures are ruled out before mValues is used. The hint about size and access is added
    // only when the loader gave no reason of its own.
    if (pResult.mStatus == pack::ConfigurationStatus::CannotOpen)
        throw ffglhost::HostError(ffglhost::ErrorKind::PluginFile,
                                  "cannot read " + pack::cannotOpenText(pPath, pResult.mRefusal.mReason) +
                                      (pResult.mRefusal.mReason.empty()
                                           ? ": check that it is an ordinary file of at most 8 MiB that may be read"
                                           : ""));
    if (pResult.mStatus == pack::ConfigurationStatus::Rejected)
        throw ffglhost::HostError(ffglhost::ErrorKind::PluginFile,
                                  "the plugin refuses " + pPath + ": " + pResult.mRefusal.mReason);
    const pack::Configuration& values = pResult.mValues;
    IniSummary summary;
    summary.mId = values.mId;
    const auto add = [&summary](const char* pKind, const pack::ShaderList& pPaths) {
        for (const std::string& path : pPaths) summary.mShaders.emplace_back(pKind, path);
    };
    // The order of these calls is the order of mShaders, with the single glslviewer file last.
    add("geometry", values.mGeometryShaders);
    add("vertex", values.mVertexShaders);
    add("fragment", values.mFragmentShaders);
    add("shadertoy", values.mShadertoyFiles);
    if (!values.mGlslViewerFile.empty()) summary.mShaders.emplace_back("glslviewer", values.mGlslViewerFile);
    summary.mIsf = values.mIsfFile;
    summary.mChannels = values.mChannelImages;
    for (const pack::ParameterLine& line : pResult.mParameterLines)
        summary.mParameters.emplace_back(line.mText, static_cast<int>(line.mLine));
    return summary;
}

}  // namespace

IniSummary readIniSummary(const std::string& pPath) { return summaryOf(pack::loadConfiguration(pPath), pPath); }

IniSummary readPluginIni(const std::string& pLibrary, std::string& pIni, std::string& pBase)
{
    // The library's path as the tool was given it is the one the plugin
    // gets from the loader, which is known whole.
    const pack::FoundConfiguration found = pack::findConfiguration(pLibrary, true);
    // Both outputs are set before summaryOf, which may throw: locatePluginIni relies on them after
    // a failure. The last path tried is the one reported, so mTried must not be empty.
    pIni = found.mTried.back();
    // With a single path tried the base stays empty; with two or more it is the library's folder.
    pBase = found.mTried.size() > 1 ? found.mLibraryFolder : std::string();
    return summaryOf(found.mResult, pIni);
}

std::string locatePluginIni(const std::string& pLibrary, std::string& pBase)
{
    std::string ini;
    try {
        // The summary is discarded; the call is made for ini and pBase.
        readPluginIni(pLibrary, ini, pBase);
    } catch (const ffglhost::HostError&) {
        // Where it is was found all the same.
    }
    return ini;
}

}  // namespace ffgl_host_tool
