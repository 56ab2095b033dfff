// One element's instance of its plugin, driven as a FreeFrame GL host
// drives one. Every call needs the pipeline's GL context current: they run
// in GStreamer's GL thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ParameterStore.h"
#include "PluginDescription.h"
#include "ffgl/FreeFrame.h"

namespace ffgl_gst {

class LoadedPlugin;

// What a call came to: ok, or a message for the element's error (the
// plugin's alerts included); alerts of a call that succeeded are warnings.
struct Outcome {
    bool mOk = true;
    std::string mMessage;
    std::string mWarnings;
};

class PluginInstance {
public:
    explicit PluginInstance(const PluginDescription& pPlugin) : mPlugin(pPlugin) {}
    ~PluginInstance();

    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // Loads the plugin file, once for the process, and initialises it.
    Outcome start();
    // Code 18 at pWidth x pHeight, after code 19 for an instance of another
    // size. The instance starts at the plugin's defaults: send every
    // parameter before its first frame.
    Outcome instantiate(std::uint32_t pWidth, std::uint32_t pHeight);
    // Code 19; nothing without an instance.
    Outcome release();

    bool instantiated() const { return mHandle != 0; }
    std::uint32_t width() const { return mWidth; }
    std::uint32_t height() const { return mHeight; }

    // Code 20 with pSeconds (none for a negative, unknown, time), code 8
    // for every change, then code 17 with pInputs and pHostFramebuffer,
    // which must be bound with the viewport set.
    Outcome frame(double pSeconds, const std::vector<ParameterChange>& pChanges,
                  const std::vector<ffgl::TextureStruct>& pInputs, std::uint32_t pHostFramebuffer);

private:
    const PluginDescription& mPlugin;
    LoadedPlugin* mLoaded = nullptr;
    ffgl::Word mHandle = 0;
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
};

}  // namespace ffgl_gst
