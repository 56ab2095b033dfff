#include "LoadedPlugin.h"

#include <map>

#include "ffglhost/HostError.h"

namespace ffgl_gst {
namespace {

std::mutex& callLock()
{
    static std::mutex sLock;
    return sLock;
}

}  // namespace

LoadedPlugin::LoadedPlugin(const std::string& pPath) : mLibrary(pPath, &mCapture) {}

LoadedPlugin& LoadedPlugin::load(const PluginDescription& pDescription)
{
    // Never unloaded: elements of the type may come and go for as long as
    // the process runs, and unloading a plugin runs its static destructors
    // under whatever threads GStreamer still has. Made once and never
    // destroyed, so that they outlive every static destructor too.
    static auto* sLoaded = new std::map<std::string, LoadedPlugin*>;
    const std::lock_guard<std::mutex> lock(callLock());
    LoadedPlugin*& plugin = (*sLoaded)[pDescription.mPath];
    if (plugin == nullptr) {
        auto loaded = std::unique_ptr<LoadedPlugin>(new LoadedPlugin(pDescription.mPath));
        loaded->mLibrary.getInfo();  // hosts ask before anything else; some plugins read their setup then
        if (!loaded->mLibrary.initialise()) {
            std::string alerts;
            for (const ffglhost::Alert& alert : loaded->mCapture.takeAlerts())
                alerts += "\n" + alert.mCaption + ": " + alert.mText;
            throw ffglhost::HostError(ffglhost::ErrorKind::PluginFailed,
                                      pDescription.mPath + " answered FF_FAIL to initialise (code 1)" + alerts);
        }
        plugin = loaded.release();
    }
    return *plugin;
}

void LoadedPlugin::call(const std::function<void(ffglhost::PluginLibrary&)>& pCall, std::string& pAlerts)
{
    const std::lock_guard<std::mutex> lock(callLock());
    pCall(mLibrary);
    for (const ffglhost::Alert& alert : mCapture.takeAlerts())
        pAlerts += (pAlerts.empty() ? "" : "\n") + alert.mCaption + ": " + alert.mText;
}

}  // namespace ffgl_gst
