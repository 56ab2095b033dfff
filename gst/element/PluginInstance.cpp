/*
 * Drives one plugin instance through its life: start() takes the loaded library, instantiate()
 * makes a handle for one size, frame() draws with it and release() gives it back. The plugin is
 * reached through mLoaded->call, which also takes a string for alerts; these join the error
 * message on failure and become warnings on success. A handle of 0 means that there is no
 * instance.
 */
#include "PluginInstance.h"

#include "LoadedPlugin.h"
#include "ffglhost/HostError.h"

namespace ffgl_gst {
namespace {

Outcome failure(std::string pMessage, const std::string& pAlerts)
{
    if (!pAlerts.empty()) pMessage += "; it alerted:\n" + pAlerts;
    return Outcome{false, pMessage, {}};
}

Outcome success(const std::string& pAlerts) { return Outcome{true, {}, pAlerts}; }

}  // namespace

// Sends no code 19, which needs the GL context current: the owner calls release() before.
PluginInstance::~PluginInstance() = default;

Outcome PluginInstance::start()
{
    // A repeated start keeps the library it has; an empty Outcome counts as ok.
    if (mLoaded != nullptr) return {};
    try {
        mLoaded = &LoadedPlugin::load(mPlugin);
    } catch (const ffglhost::HostError& error) {
        return Outcome{false, error.what(), {}};
    }
    return {};
}

Outcome PluginInstance::instantiate(std::uint32_t pWidth, std::uint32_t pHeight)
{
    if (mLoaded == nullptr) return Outcome{false, mPlugin.mPath + " is not loaded", {}};
    // The same size keeps the instance and the parameter values it was sent. If the release for
    // another size is refused, mHandle is already 0, so the next call makes a fresh instance.
    if (mHandle != 0) {
        if (mWidth == pWidth && mHeight == pHeight) return {};
        if (const Outcome released = release(); !released.mOk) return released;
    }
    std::string alerts;
    ffgl::Word handle = ffgl::FF_FAIL;
    mLoaded->call([&](ffglhost::PluginLibrary& pLibrary) {
        handle = pLibrary.instantiateGL(ffgl::ViewportStruct{0, 0, pWidth, pHeight});
    }, alerts);
    // 0 is refused as well, because mHandle could not tell it from having no instance.
    if (handle == ffgl::FF_FAIL || handle == 0)
        return failure(mPlugin.mPluginName + " answered FF_FAIL to instantiate GL (code 18) at " +
                           std::to_string(pWidth) + "x" + std::to_string(pHeight),
                       alerts);
    mHandle = handle;
    mWidth = pWidth;
    mHeight = pHeight;
    return success(alerts);
}

Outcome PluginInstance::release()
{
    if (mHandle == 0) return {};
    std::string alerts;
    bool released = false;
    mLoaded->call([&](ffglhost::PluginLibrary& pLibrary) { released = pLibrary.deinstantiateGL(mHandle); }, alerts);
    mHandle = 0;  // a refused release leaves nothing the element could do with the handle
    if (!released) return failure(mPlugin.mPluginName + " answered FF_FAIL to deinstantiate GL (code 19)", alerts);
    return success(alerts);
}

Outcome PluginInstance::frame(double pSeconds, const std::vector<ParameterChange>& pChanges,
                              const std::vector<ffgl::TextureStruct>& pInputs, std::uint32_t pHostFramebuffer)
{
    if (mHandle == 0) return Outcome{false, mPlugin.mPluginName + " has no instance to draw with", {}};
    std::string alerts;
    std::string refused;
    bool drawn = false;
    mLoaded->call([&](ffglhost::PluginLibrary& pLibrary) {
        // Code 20 answers FF_FAIL in plugins that take no time; that is no fault.
        if (pSeconds >= 0) pLibrary.setTime(mHandle, pSeconds);
        for (const ParameterChange& change : pChanges) {
            const bool set = change.mIsText ? pLibrary.setParameterText(mHandle, change.mIndex, change.mText)
                                           : pLibrary.setParameter(mHandle, change.mIndex, change.mValue);
            // A refused parameter does not stop the frame. The first refusal alone is kept, and it
            // comes back as a warning if the frame is drawn.
            if (!set && refused.empty())
                refused = mPlugin.mPluginName + " answered FF_FAIL to set parameter " + std::to_string(change.mIndex) +
                          " (code 8)";
        }
        // The record wants pointers to writable textures, so the inputs are copied. The copy is
        // complete before addresses are taken, as growing it later would leave them dangling.
        std::vector<ffgl::TextureStruct> textures = pInputs;
        std::vector<ffgl::TextureStruct*> pointers;
        for (ffgl::TextureStruct& texture : textures) pointers.push_back(&texture);
        const ffgl::ProcessOpenGLStruct record{static_cast<std::uint32_t>(pointers.size()),
                                               pointers.empty() ? nullptr : pointers.data(), pHostFramebuffer};
        drawn = pLibrary.processOpenGL(mHandle, record);
    }, alerts);
    if (!drawn) return failure(mPlugin.mPluginName + " answered FF_FAIL to process OpenGL (code 17)", alerts);
    if (!refused.empty()) alerts = refused + (alerts.empty() ? "" : "\n" + alerts);
    return success(alerts);
}

}  // namespace ffgl_gst
