/*
 * Turns the plugin files of a list of folders into descriptions, on a worker thread that has its
 * own GL context. scanPlugins() walks the folders and gives each file to Scan, which loads it, has
 * describe() question it, unloads it and then lets keep() compare it with those already kept. The
 * files share one ScanResult, so the order of folders and files decides which of two colliding
 * plugins wins. A file that fails becomes a warning and the scan goes on with the next.
 */
#include "PluginScan.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "PluginFolders.h"
#include "ffglhost/AlertCapture.h"
#include "ffglhost/GLContext.h"
#include "ffglhost/HostError.h"
#include "ffglhost/PluginLibrary.h"

namespace ffgl_gst {
namespace {

using ffgl::Capability;

// The viewport of the instance that shows the ranges; positions of some
// plugins are in its pixels, as ffgl-host info shows them.
constexpr ffgl::ViewportStruct kProbeViewport{0, 0, 640, 480};

// strtod reads a leading number and ignores what follows, so "50 %" gives 50; "Off" gives nothing,
// as end has not moved.
std::optional<double> numberShown(const std::string& pShown)
{
    char* end = nullptr;
    const double number = std::strtod(pShown.c_str(), &end);
    if (pShown.empty() || end == pShown.c_str()) return std::nullopt;
    return number;
}

// equivalent() follows links, so two names of one file match. A path that cannot be looked up
// matches nothing.
bool sameFile(const std::string& pA, const std::string& pB)
{
    std::error_code error;
    return std::filesystem::equivalent(pA, pB, error) && !error;
}

// Joins the alerts as "caption: text; caption: text", or gives an empty string without any, which
// the callers test for.
std::string alertLines(ffglhost::AlertCapture& pCapture)
{
    std::string lines;
    for (const ffglhost::Alert& alert : pCapture.takeAlerts())
        lines += (lines.empty() ? "" : "; ") + alert.mCaption + ": " + alert.mText;
    return lines;
}

// What the display shows at normalised 0 and 1, as ffgl-host reads a range
// (host/tool/ParameterSettings.cpp); the default is set back afterwards.
void readShownRanges(ffglhost::PluginLibrary& pLibrary, ffgl::Word pHandle, PluginDescription& pPlugin)
{
    for (ParameterDescription& parameter : pPlugin.mParameters) {
        // Booleans, events and texts have no range to show.
        if (parameter.mKind != PropertyKind::Number) continue;
        if (!pLibrary.setParameter(pHandle, parameter.mIndex, 0.0f)) continue;
        const std::optional<double> low = numberShown(pLibrary.getParameterDisplay(pHandle, parameter.mIndex));
        if (!pLibrary.setParameter(pHandle, parameter.mIndex, 1.0f)) continue;
        const std::optional<double> high = numberShown(pLibrary.getParameterDisplay(pHandle, parameter.mIndex));
        pLibrary.setParameter(pHandle, parameter.mIndex, static_cast<float>(parameter.mNormalisedDefault));
        // Both displays must start with a number, and the numbers must differ, since
        // normalisedFor() divides by their difference. Displays of "0" and "640" give a property
        // from 0 to 640, where 160 is sent as 0.25; "Off" and "On" leave it normalised.
        if (low && high && *low != *high) {
            parameter.mShown = true;
            parameter.mLow = *low;
            parameter.mHigh = *high;
        }
    }
}

void readParameters(ffglhost::PluginLibrary& pLibrary, PluginDescription& pPlugin)
{
    const std::uint32_t count = pLibrary.getNumParameters();
    for (std::uint32_t i = 0; i < count; ++i) {
        ParameterDescription parameter;
        parameter.mIndex = i;
        parameter.mName = pLibrary.getParameterName(i);
        parameter.mType = ffgl::low32(pLibrary.getParameterType(i));
        parameter.mKind = propertyKindFor(parameter.mType);
        const ffgl::Word fallback = pLibrary.getParameterDefault(i);
        if (parameter.mKind == PropertyKind::Text)
            parameter.mTextDefault = ffglhost::replyText(fallback);
        else if (fallback != ffgl::FF_FAIL)
            parameter.mNormalisedDefault = std::bit_cast<float>(ffgl::low32(fallback));
        pPlugin.mParameters.push_back(parameter);
    }
}

// Holds what the files of one scan share: the result, which must outlive it, and the context,
// which stays until the last file is done.
class Scan {
public:
    explicit Scan(ScanResult& pResult) : mResult(pResult) {}

    // To be called before the first scanFile(). A failure is only a note: mContext stays null, and
    // describe() then makes no instance to read ranges with.
    void makeContext()
    {
        try {
            mContext = ffglhost::createContext(ffglhost::ContextKind::Egl);
        } catch (const ffglhost::HostError& error) {
            mResult.mNotes.push_back(std::string("no OpenGL context for the scan, so every parameter is offered "
                                                "normalised (0 to 1): ") +
                                    error.what());
        }
    }

    void scanFile(const std::string& pPath)
    {
        // Checked before loading, so a link to a kept file is not opened. A file left out earlier
        // is not in mPlugins, so a link to it is examined again for itself.
        for (const PluginDescription& kept : mResult.mPlugins)
            if (sameFile(kept.mPath, pPath)) {
                leaveOut(pPath, "it is the same file as " + kept.mPath +
                                    " (a link): the loader opens it once, so both would be the plugin of the "
                                    "first name; make each a copy of the library instead");
                return;
            }
        // Declared outside the try block because the library is given its address: the library is
        // destroyed first.
        ffglhost::AlertCapture capture;
        std::optional<PluginDescription> plugin;
        try {
            ffglhost::PluginLibrary library(pPath, &capture);
            plugin = describe(library, capture);
        } catch (const ffglhost::HostError& error) {
            leaveOut(pPath, error.what());
        } catch (const std::exception& error) {
            leaveOut(pPath, std::string("the host failed: ") + error.what());
        }
        // The library is unloaded by now, so the description may hold only copies, no pointers
        // into the plugin.
        if (plugin) keep(std::move(*plugin));
    }

private:
    // An empty answer means that the reason is already in the warnings, so the caller adds none.
    std::optional<PluginDescription> describe(ffglhost::PluginLibrary& pLibrary, ffglhost::AlertCapture& pCapture)
    {
        const ffgl::PluginInfoStruct* info = pLibrary.getInfo();
        if (info == nullptr) {
            leaveOut(pLibrary.path(), "it answered FF_FAIL to get info (code 0)" + alertsOf(pCapture));
            return std::nullopt;
        }
        PluginDescription plugin;
        plugin.mPath = pLibrary.path();
        plugin.mPluginName = ffglhost::pluginNameText(*info);
        plugin.mUniqueId = ffglhost::uniqueIdText(*info);
        const std::uint32_t type = info->PluginType;
        // Hosts initialise before anything else, with or without a context.
        const bool initialised = pLibrary.initialise();
        const ElementChoice choice =
            elementKindFor(type, pLibrary.getPluginCaps(Capability::ProcessOpenGL),
                           pLibrary.getPluginCaps(Capability::MinimumInputFrames));
        if (choice.mKind == ElementKind::None) {
            leaveOut(plugin.mPath, choice.mReason);
            return std::nullopt;
        }
        plugin.mKind = choice.mKind;
        plugin.mElementName = elementNameFor(plugin.mPluginName, plugin.mUniqueId);
        if (plugin.mElementName.empty()) {
            leaveOut(plugin.mPath, "neither its name nor its unique id has a letter or digit to name an element by");
            return std::nullopt;
        }
        // The texts are the plugin's own memory, so they are copied while it is loaded; a null one
        // leaves the field empty.
        if (const ffgl::PluginExtendedInfoStruct* extended = pLibrary.getExtendedInfo()) {
            if (extended->Description != nullptr) plugin.mDescription = extended->Description;
            if (extended->About != nullptr) plugin.mAbout = extended->About;
        }
        readParameters(pLibrary, plugin);
        // An instance is worth making only for parameters, and needs both the context and an
        // accepted initialise. Otherwise mShown stays false and the properties run from 0 to 1.
        if (!plugin.mParameters.empty() && mContext != nullptr && initialised) {
            const ffgl::Word handle = pLibrary.instantiateGL(kProbeViewport);
            if (handle != ffgl::FF_FAIL && handle != 0) {
                readShownRanges(pLibrary, handle, plugin);
                pLibrary.deinstantiateGL(handle);
            } else {
                mResult.mNotes.push_back(plugin.mPath + ": no instance for reading its parameters' ranges, so they "
                                                      "are offered normalised (0 to 1)" + alertsOf(pCapture));
            }
        }
        // Comes after the probe instance is released, and before the alerts are gathered, so that
        // alerts of the shutdown are noted too.
        if (initialised) pLibrary.deinitialise();
        if (const std::string alerts = alertLines(pCapture); !alerts.empty())
            mResult.mNotes.push_back(plugin.mPath + " alerted while it was scanned: " + alerts);
        return plugin;
    }

    static std::string alertsOf(ffglhost::AlertCapture& pCapture)
    {
        const std::string alerts = alertLines(pCapture);
        return alerts.empty() ? std::string() : " (" + alerts + ")";
    }

    // The first found wins on either name or id: if two files both come to the element name
    // ffgl-sepia, the second is left out with a warning that names the first one's path.
    void keep(PluginDescription pPlugin)
    {
        for (const PluginDescription& kept : mResult.mPlugins) {
            if (kept.mElementName == pPlugin.mElementName) {
                leaveOut(pPlugin.mPath, "its element name " + pPlugin.mElementName + " is " + kept.mPath +
                                           "'s, found first; give its INI another plugin.name");
                return;
            }
            if (kept.mUniqueId == pPlugin.mUniqueId) {
                leaveOut(pPlugin.mPath, "it shares the unique id \"" + pPlugin.mUniqueId + "\" with " + kept.mPath +
                                           ", found first: a host keeps only one of them; give each INI its own "
                                           "plugin.id");
                return;
            }
        }
        mResult.mPlugins.push_back(std::move(pPlugin));
    }

    void leaveOut(const std::string& pPath, const std::string& pWhy)
    {
        mResult.mWarnings.push_back(pPath + " is no element: " + pWhy);
    }

    ScanResult& mResult;
    std::unique_ptr<ffglhost::GLContext> mContext;
};

}  // namespace

ScanResult scanPlugins(const std::vector<std::string>& pFolders)
{
    ScanResult result;
    // A thread of its own: the caller may have a context of its own current.
    std::thread worker([&] {
        // An exception that left the thread's function would end the process. Caught here, it
        // becomes a warning, and the plugins found so far are kept.
        try {
            // Lives inside the worker, so its context is also destroyed on the thread that made
            // it.
            Scan scan(result);
            scan.makeContext();
            std::vector<std::string> seen;
            for (const std::string& folder : pFolders) {
                bool again = false;
                // A folder that does not exist matches none before it and is passed on, where it
                // yields no files.
                for (const std::string& before : seen) again = again || sameFile(before, folder);
                seen.push_back(folder);
                if (again) continue;  // FFGL_PATH naming a default folder too
                for (const std::string& file : pluginFilesIn(folder)) scan.scanFile(file);
            }
        } catch (const std::exception& error) {
            result.mWarnings.push_back(std::string("the scan of the plugin folders stopped: ") + error.what());
        }
    });
    worker.join();
    return result;
}

}  // namespace ffgl_gst
