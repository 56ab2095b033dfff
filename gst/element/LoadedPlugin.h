// The plugin file of one element type, loaded when its first element
// starts and kept for the life of the process, as hosts keep a plugin
// once loaded: every element of the type makes its instances in it.
//
// Every call to any plugin of the process takes one lock: FreeFrame GL
// plugins expect a host never to overlap its calls, and the capture of
// their alerts redirects the process's standard error for the call.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "PluginDescription.h"
#include "ffglhost/AlertCapture.h"
#include "ffglhost/PluginLibrary.h"

namespace ffgl_gst {

class LoadedPlugin {
public:
    // The loaded plugin of pDescription's file, loaded (and initialised,
    // code 1) on the first call: in the GL thread, so that a plugin that
    // loads its entry points at initialise finds the pipeline's context.
    // Throws ffglhost::HostError when the file cannot be loaded or refuses
    // to initialise.
    static LoadedPlugin& load(const PluginDescription& pDescription);

    // Runs pCall with the library under the lock; what the plugin alerted
    // during it is appended to pAlerts ("caption: text", one a line).
    void call(const std::function<void(ffglhost::PluginLibrary&)>& pCall, std::string& pAlerts);

private:
    explicit LoadedPlugin(const std::string& pPath);

    ffglhost::AlertCapture mCapture;
    ffglhost::PluginLibrary mLibrary;
};

}  // namespace ffgl_gst
