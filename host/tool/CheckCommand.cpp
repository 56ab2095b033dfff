// ffgl-host check: what a host does up to a first instance (and, for a
// plugin whose INI lists shaders or an ISF file, its first frame), and every
// alert the plugin raises on the way. Meant for CI runs over a shader pack:
// the exit status is 1 when the plugin cannot be instantiated (or, with
// --strict, when it raised any alert). Several plugins, or folders of them,
// are checked one after the other and then warned about together.
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <span>

#include "CommonOptions.h"
#include "InputCount.h"
#include "PluginSet.h"
#include "PluginSources.h"
#include "ShaderReport.h"
#include "ffglhost/FrameRenderer.h"
#include "ffglhost/HostError.h"
#include "ffglhost/InputTexture.h"
#include "ffglhost/PluginLibrary.h"

namespace ffgl_host_tool {
namespace {

void printSummary(int pAlerts, int pNotes, const std::string& pOutcome, const ShaderReport& pReport = {})
{
    std::cout << pOutcome << "; " << pAlerts << (pAlerts == 1 ? " alert" : " alerts") << " raised";
    if (pNotes > 0) std::cout << "; " << pNotes << (pNotes == 1 ? " warning" : " warnings") << " on standard error";
    if (pReport.mWarnings > 0)
        std::cout << "; " << pReport.mWarnings << (pReport.mWarnings == 1 ? " compiler warning" : " compiler warnings");
    if (pReport.mUnreadBuffers > 0)
        std::cout << "; " << pReport.mUnreadBuffers
                  << (pReport.mUnreadBuffers == 1 ? " buffer no pass reads" : " buffers no pass reads");
    if (pReport.mUniformWarnings > 0)
        std::cout << "; " << pReport.mUniformWarnings
                  << (pReport.mUniformWarnings == 1 ? " uniform warning" : " uniform warnings");
    std::cout << "\n" << std::flush;
}

struct CheckResult {
    int mStatus = 0;
    int mWarnings = 0;  // the plugin's notes and the compiler's, and buffers no pass reads
    std::optional<PluginIdentity> mIdentity;  // once get info answered
};

// "1 warning", "2 warnings".
std::string counted(std::size_t pCount, const char* pWhat)
{
    return std::to_string(pCount) + " " + pWhat + (pCount == 1 ? "" : "s");
}

// What the plugin writes to standard error besides alerts (our plugin's
// notes: a uniform nothing sets, an error the host left) goes on there as
// before; each line counts as a warning, which --strict refuses.
class PluginNotes {
public:
    void take(std::string_view pOutput)
    {
        std::cerr << pOutput << std::flush;
        for (char c : pOutput) {
            if (c == '\n' && mLineHasText) ++mCount;
            mLineHasText = c != '\n';
        }
    }

    int count() const { return mCount + (mLineHasText ? 1 : 0); }

private:
    bool mLineHasText = false;
    int mCount = 0;
};

// One frame through the instance, as a host's first: a grey input for each
// input frame the plugin needs at the least (code 10), two for a
// transition; a source gets none, as hosts give it.
bool drawsAFrame(ffglhost::HostSession& pSession, ffgl::Word pHandle, const Size& pSize)
{
    pSession.context().makeCurrent();
    ffglhost::FrameRenderer renderer(pSession.context(), pSize.mWidth, pSize.mHeight);
    if (pSession.info().PluginType == ffgl::FF_SOURCE)
        return renderer.renderFrame(pSession.plugin(), pHandle, std::span<const ffgl::TextureStruct>());
    const std::uint32_t count = std::clamp(inputCountOf(pSession).mMinimum, 1u, 8u);
    const ffglhost::InputTexture input(ffglhost::Image::filled(pSize.mWidth, pSize.mHeight, {128, 128, 128, 255}));
    const std::vector<const ffglhost::InputTexture*> inputs(count, &input);
    return renderer.renderFrame(pSession.plugin(), pHandle, inputs);
}

CheckResult checkOne(const std::string& pPath, HostOptions& pHost, const Size& pSize, const std::string& pSizeText,
                     bool pStrict)
{
    ffglhost::SessionOptions sessionOptions = pHost.sessionOptions(pPath);
    PluginNotes notes;
    sessionOptions.mOnOtherOutput = [&notes](std::string_view pOutput) { notes.take(pOutput); };
    sessionOptions.mCaptureEveryCall = true;  // every alert counts, for --strict
    std::cout << "check " << pPath << "\n" << std::flush;
    const int alertsBefore = pHost.alertCount();
    CheckResult result;
    std::string outcome;
    ShaderReport report;
    try {
        ffglhost::HostSession session(pPath, sessionOptions);
        result.mIdentity = PluginIdentity{pPath, session.info()};
        const ffgl::Word handle = session.tryInstantiate(pSize.mWidth, pSize.mHeight);
        if (handle == ffgl::FF_FAIL) {
            outcome = "FAILED: " + ffglhost::pluginNameText(session.info()) +
                      " answered FF_FAIL to instantiate GL (code 18) at " + pSizeText;
            result.mStatus = ffglhost::exitStatusFor(ffglhost::ErrorKind::PluginFailed);
        } else {
            outcome = "OK: instantiated " + ffglhost::pluginNameText(session.info()) + " at " + pSizeText;
            // Only a plugin of ours lists shaders or an ISF file in an INI;
            // any other is asked nothing more than to be instantiated. Ours
            // draws a frame too, which its shader check needs before it
            // lets the sources draw.
            const PluginSources sources = findPluginSources(pPath);
            const bool ours = !sources.mShaders.empty() || !sources.mIsf.empty();
            if (ours && !drawsAFrame(session, handle, pSize)) {
                outcome = "FAILED: " + ffglhost::pluginNameText(session.info()) +
                          " answered FF_FAIL to process OpenGL (code 17) at " + pSizeText;
                result.mStatus = ffglhost::exitStatusFor(ffglhost::ErrorKind::PluginFailed);
            }
            if (!session.deinstantiate(handle)) {
                outcome += ", but it answered FF_FAIL to deinstantiate GL (code 19)";
                result.mStatus = ffglhost::exitStatusFor(ffglhost::ErrorKind::PluginFailed);
            }
            if (ours) {
                std::vector<std::string> parameters;
                const std::uint32_t count = session.plugin().getNumParameters();
                for (std::uint32_t i = 0; count != ffgl::FF_FAIL && i < count; ++i)
                    parameters.push_back(session.plugin().getParameterName(i));
                session.context().makeCurrent();
                report = reportShaders(std::cout, session.context().gl(), sources, parameters);
            }
        }
    } catch (const ffglhost::HostError&) {
        // The alerts raised before the failure were printed as they came.
        printSummary(pHost.alertCount() - alertsBefore, notes.count(), "FAILED before instantiation");
        throw;
    }
    const int alerts = pHost.alertCount() - alertsBefore;
    if (result.mStatus == 0 && pStrict && alerts + notes.count() + report.mWarnings + report.mUnreadBuffers + report.mUniformWarnings > 0) {
        outcome += ", but --strict allows no alert or warning";
        result.mStatus = ffglhost::exitStatusFor(ffglhost::ErrorKind::PluginFailed);
    }
    printSummary(alerts, notes.count(), outcome, report);
    result.mWarnings = notes.count() + report.mWarnings + report.mUnreadBuffers;
    return result;
}

}  // namespace

int runCheck(const Arguments& pArguments)
{
    po::options_description options("Options");
    std::string sizeText = "640x480";
    bool strict = false;
    options.add_options()
        ("size", po::value(&sizeText)->value_name("WxH")->default_value(sizeText), "viewport of the instance")
        ("strict", po::bool_switch(&strict), "fail when any alert or warning was raised, even if instantiation worked");
    HostOptions host(std::cout, true);
    host.addTo(options);
    std::vector<std::string> arguments;
    po::variables_map values;
    if (!parseArguments("check", "Loads the plugin, initialises it and creates one instance (code 18), then\n"
                                 "releases it. Prints every alert the plugin raised and how many, and for a\n"
                                 "plugin of ours the compiler's warnings, the active uniforms and an ISF file's\n"
                                 "buffers that no pass reads. Exit status 1 when the instance cannot be created.\n"
                                 "Given several plugins or a folder, checks each and warns about links to one\n"
                                 "file, shared identifiers and cut names.",
                        pArguments, options, arguments, values))
        return 0;
    const Size size = parseSize(sizeText, "size");
    const std::vector<std::string> paths = expandPluginFolders(arguments);
    if (paths.size() == 1) return checkOne(paths.front(), host, size, sizeText, strict).mStatus;

    // One plugin's failure does not hide the others'.
    int status = 0;
    std::size_t failed = 0;
    std::size_t warningCount = 0;
    std::vector<PluginIdentity> identities;
    for (const std::string& path : paths) {
        CheckResult result;
        try {
            result = checkOne(path, host, size, sizeText, strict);
        } catch (const ffglhost::HostError& error) {
            std::cerr << "ffgl-host check: " << error.what() << "\n";
            result.mStatus = ffglhost::exitStatusFor(error.kind());
        }
        if (status == 0) status = result.mStatus;
        if (result.mStatus != 0) ++failed;
        warningCount += static_cast<std::size_t>(result.mWarnings);
        if (result.mIdentity) identities.push_back(*result.mIdentity);
    }
    const std::vector<std::string> warnings = collisionWarnings(identities);
    for (const std::string& warning : warnings) std::cout << "warning: " << warning << "\n";
    if (status == 0 && strict && !warnings.empty()) status = ffglhost::exitStatusFor(ffglhost::ErrorKind::PluginFailed);
    // Every plugin's warnings and those about the set: what --strict fails on.
    warningCount += warnings.size();
    std::cout << "checked " << counted(paths.size(), "plugin") << ", " << failed << " failed, "
              << counted(warningCount, "warning") << "\n";
    return status;
}

}  // namespace ffgl_host_tool
