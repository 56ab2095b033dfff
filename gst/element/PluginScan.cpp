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

std::optional<double> numberShown(const std::string& pShown)
{
    char* end = nullptr;
    const double number = std::strtod(pShown.c_str(), &end);
    if (pShown.empty() || end == pShown.c_str()) return std::nullopt;
    return number;
}

bool sameFile(const std::string& pA, const std::string& pB)
{
    std::error_code error;
    return std::filesystem::equivalent(pA, pB, error) && !error;
}

std::string alertLines(ffglhost::AlertCapture& pCapture)
{
    std::string lines;
    for (const ffglhost::Alert& alert : pCapture.takeAlerts())
        lines += (lines.empty() ? "" : "; ") + alert.caption + ": " + alert.text;
    return lines;
}

// What the display shows at normalised 0 and 1, as ffgl-host reads a range
// (host/tool/ParameterSettings.cpp); the default is set back afterwards.
void readShownRanges(ffglhost::PluginLibrary& pLibrary, ffgl::Word pHandle, PluginDescription& pPlugin)
{
    for (ParameterDescription& parameter : pPlugin.parameters) {
        if (parameter.kind != PropertyKind::Number) continue;
        if (!pLibrary.setParameter(pHandle, parameter.index, 0.0f)) continue;
        const std::optional<double> low = numberShown(pLibrary.getParameterDisplay(pHandle, parameter.index));
        if (!pLibrary.setParameter(pHandle, parameter.index, 1.0f)) continue;
        const std::optional<double> high = numberShown(pLibrary.getParameterDisplay(pHandle, parameter.index));
        pLibrary.setParameter(pHandle, parameter.index, static_cast<float>(parameter.normalisedDefault));
        if (low && high && *low != *high) {
            parameter.shown = true;
            parameter.low = *low;
            parameter.high = *high;
        }
    }
}

void readParameters(ffglhost::PluginLibrary& pLibrary, PluginDescription& pPlugin)
{
    const std::uint32_t count = pLibrary.getNumParameters();
    for (std::uint32_t i = 0; i < count; ++i) {
        ParameterDescription parameter;
        parameter.index = i;
        parameter.name = pLibrary.getParameterName(i);
        parameter.type = ffgl::low32(pLibrary.getParameterType(i));
        parameter.kind = propertyKindFor(parameter.type);
        const ffgl::Word fallback = pLibrary.getParameterDefault(i);
        if (parameter.kind == PropertyKind::Text)
            parameter.textDefault = ffglhost::replyText(fallback);
        else if (fallback != ffgl::FF_FAIL)
            parameter.normalisedDefault = std::bit_cast<float>(ffgl::low32(fallback));
        pPlugin.parameters.push_back(parameter);
    }
}

class Scan {
public:
    explicit Scan(ScanResult& pResult) : mResult(pResult) {}

    void makeContext()
    {
        try {
            mContext = ffglhost::createContext(ffglhost::ContextKind::Egl);
        } catch (const ffglhost::HostError& error) {
            mResult.notes.push_back(std::string("no OpenGL context for the scan, so every parameter is offered "
                                                "normalised (0 to 1): ") +
                                    error.what());
        }
    }

    void scanFile(const std::string& pPath)
    {
        for (const PluginDescription& kept : mResult.plugins)
            if (sameFile(kept.path, pPath)) {
                leaveOut(pPath, "it is the same file as " + kept.path +
                                    " (a link): the loader opens it once, so both would be the plugin of the "
                                    "first name; make each a copy of the library instead");
                return;
            }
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
        if (plugin) keep(std::move(*plugin));
    }

private:
    std::optional<PluginDescription> describe(ffglhost::PluginLibrary& pLibrary, ffglhost::AlertCapture& pCapture)
    {
        const ffgl::PluginInfoStruct* info = pLibrary.getInfo();
        if (info == nullptr) {
            leaveOut(pLibrary.path(), "it answered FF_FAIL to get info (code 0)" + alertsOf(pCapture));
            return std::nullopt;
        }
        PluginDescription plugin;
        plugin.path = pLibrary.path();
        plugin.pluginName = ffglhost::pluginNameText(*info);
        plugin.uniqueId = ffglhost::uniqueIdText(*info);
        const std::uint32_t type = info->PluginType;
        // Hosts initialise before anything else, with or without a context.
        const bool initialised = pLibrary.initialise();
        const ElementChoice choice =
            elementKindFor(type, pLibrary.getPluginCaps(Capability::ProcessOpenGL),
                           pLibrary.getPluginCaps(Capability::MinimumInputFrames));
        if (choice.kind == ElementKind::None) {
            leaveOut(plugin.path, choice.reason);
            return std::nullopt;
        }
        plugin.kind = choice.kind;
        plugin.elementName = elementNameFor(plugin.pluginName, plugin.uniqueId);
        if (plugin.elementName.empty()) {
            leaveOut(plugin.path, "neither its name nor its unique id has a letter or digit to name an element by");
            return std::nullopt;
        }
        if (const ffgl::PluginExtendedInfoStruct* extended = pLibrary.getExtendedInfo()) {
            if (extended->Description != nullptr) plugin.description = extended->Description;
            if (extended->About != nullptr) plugin.about = extended->About;
        }
        readParameters(pLibrary, plugin);
        if (!plugin.parameters.empty() && mContext != nullptr && initialised) {
            const ffgl::Word handle = pLibrary.instantiateGL(kProbeViewport);
            if (handle != ffgl::FF_FAIL && handle != 0) {
                readShownRanges(pLibrary, handle, plugin);
                pLibrary.deinstantiateGL(handle);
            } else {
                mResult.notes.push_back(plugin.path + ": no instance for reading its parameters' ranges, so they "
                                                      "are offered normalised (0 to 1)" + alertsOf(pCapture));
            }
        }
        if (initialised) pLibrary.deinitialise();
        if (const std::string alerts = alertLines(pCapture); !alerts.empty())
            mResult.notes.push_back(plugin.path + " alerted while it was scanned: " + alerts);
        return plugin;
    }

    static std::string alertsOf(ffglhost::AlertCapture& pCapture)
    {
        const std::string alerts = alertLines(pCapture);
        return alerts.empty() ? std::string() : " (" + alerts + ")";
    }

    void keep(PluginDescription pPlugin)
    {
        for (const PluginDescription& kept : mResult.plugins) {
            if (kept.elementName == pPlugin.elementName) {
                leaveOut(pPlugin.path, "its element name " + pPlugin.elementName + " is " + kept.path +
                                           "'s, found first; give its INI another plugin.name");
                return;
            }
            if (kept.uniqueId == pPlugin.uniqueId) {
                leaveOut(pPlugin.path, "it shares the unique id \"" + pPlugin.uniqueId + "\" with " + kept.path +
                                           ", found first: a host keeps only one of them; give each INI its own "
                                           "plugin.id");
                return;
            }
        }
        mResult.plugins.push_back(std::move(pPlugin));
    }

    void leaveOut(const std::string& pPath, const std::string& pWhy)
    {
        mResult.warnings.push_back(pPath + " is no element: " + pWhy);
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
        try {
            Scan scan(result);
            scan.makeContext();
            std::vector<std::string> seen;
            for (const std::string& folder : pFolders) {
                bool again = false;
                for (const std::string& before : seen) again = again || sameFile(before, folder);
                seen.push_back(folder);
                if (again) continue;  // FFGL_PATH naming a default folder too
                for (const std::string& file : pluginFilesIn(folder)) scan.scanFile(file);
            }
        } catch (const std::exception& error) {
            result.warnings.push_back(std::string("the scan of the plugin folders stopped: ") + error.what());
        }
    });
    worker.join();
    return result;
}

}  // namespace ffgl_gst
