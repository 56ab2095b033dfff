/*
 * Takes one plugin through its life beside an OpenGL context: the constructor loads it, checks
 * what it says of itself and initialises it, and the destructor takes those steps back. The
 * private steps share mContext, mInfo and mInitialised, and run in the order the options ask for.
 * mInitialised and mInstances record what the plugin still holds, so that teardown undoes just
 * that. Creating or releasing an instance makes the context current first, since sessions can
 * share one or switch between several.
 */
#include "ffglhost/HostSession.h"

#include <algorithm>

#include "ffglhost/HostError.h"

namespace ffglhost {

using ffgl::FF_FAIL;

HostSession::HostSession(const std::string& pPluginPath, const SessionOptions& pOptions) : mOptions(pOptions)
{
    if (mOptions.mOnAlert) mAlerts.setAlertHandler(mOptions.mOnAlert);
    if (mOptions.mOnOtherOutput) mAlerts.setPassThrough(mOptions.mOnOtherOutput);
    // The library keeps a pointer to mAlerts, which must therefore outlive it. If loading throws
    // there is nothing to unwind yet, so this can stand outside the try block.
    mPlugin = std::make_unique<PluginLibrary>(pPluginPath, mOptions.mCaptureAlerts ? &mAlerts : nullptr);
    if (mOptions.mOnCall) mPlugin->setCallObserver(mOptions.mOnCall);
    mPlugin->setCaptureScope(mOptions.mCaptureEveryCall ? PluginLibrary::CaptureScope::EveryCall
                                                         : PluginLibrary::CaptureScope::AlertingCalls);
    try {
        if (mOptions.mInitialiseWithoutContext) {
            if (mOptions.mInitialiseFirst) initialisePlugin();
            queryAndCheckInfo();
            if (!mOptions.mInitialiseFirst) initialisePlugin();
            createContext();
        } else {
            createContext();
            if (mOptions.mInitialiseFirst) initialisePlugin();
            queryAndCheckInfo();
            if (!mOptions.mInitialiseFirst) initialisePlugin();
        }
    } catch (...) {
        // Unwind what a host would: deinitialise only what was initialised.
        if (mInitialised) {
            // There is no context yet when the plugin was initialised without one and creating it
            // then failed.
            if (mContext) mContext->makeCurrent();
            mPlugin->deinitialise();
        }
        // The destructor does not run for an object whose constructor throws, so the release is
        // done here, in the same order: plugin first, context after it.
        mPlugin.reset();
        mContext.reset();
        throw;
    }
}

HostSession::~HostSession()
{
    try {
        mContext->makeCurrent();
    } catch (const HostError&) {
        // Nothing better to do at the end than release without a context.
    }
    // Calls the library directly, because deinstantiate() would erase from mInstances while this
    // loop walks it.
    for (ffgl::Word handle : mInstances) mPlugin->deinstantiateGL(handle);
    if (mInitialised) mPlugin->deinitialise();
    mPlugin.reset();
    mContext.reset();
}

void HostSession::queryAndCheckInfo()
{
    const ffgl::PluginInfoStruct* info = mPlugin->getInfo();
    if (info == nullptr)
        throw HostError(ErrorKind::PluginFailed, "plugin " + mPlugin->path() +
                                                     " answered FF_FAIL to get info (code 0): it has no "
                                                     "information record; see its alerts or its configuration");
    // The record is copied so that pluginLabel() can name the plugin from here on. Until then
    // mInfo is all zero, and messages give the path alone.
    mInfo = *info;
    if (mInfo.PluginType != ffgl::FF_EFFECT && mInfo.PluginType != ffgl::FF_SOURCE)
        throw HostError(ErrorKind::PluginFailed,
                        "plugin " + pluginLabel() + " has type " + std::to_string(mInfo.PluginType) +
                            ", neither effect (0) nor source (1): fix PluginType in its information record");
    if (mPlugin->getPluginCaps(ffgl::Capability::ProcessOpenGL) != 1)
        throw HostError(ErrorKind::PluginFailed,
                        "plugin " + pluginLabel() +
                            " does not offer OpenGL processing (code 10, capability 4 is not 1): this host "
                            "runs FreeFrame GL plugins only");
}

void HostSession::initialisePlugin()
{
    if (!mPlugin->initialise())
        throw HostError(ErrorKind::PluginFailed,
                        std::string("plugin ") + mPlugin->path() + " answered FF_FAIL to initialise (code 1)" +
                            (mContext ? ": see its alerts above"
                                      : " without an OpenGL context: see its alerts above; a plugin that needs "
                                        "one at initialise fails with hosts that call it before creating any"));
    // Reached only on success, so a plugin that refused code 1 is not sent a deinitialise by the
    // constructor's unwinding.
    mInitialised = true;
}

void HostSession::createContext()
{
    if (mOptions.mSharedContext) {
        mContext = mOptions.mSharedContext;
        mContext->makeCurrent();
        return;
    }
    // Qualified because this member function hides the free function of the same name.
    mContext = ffglhost::createContext(mOptions.mContext, mOptions.mDisplay);
}

ffgl::Word HostSession::instantiate(std::uint32_t pWidth, std::uint32_t pHeight)
{
    const ffgl::Word handle = tryInstantiate(pWidth, pHeight);
    if (handle == FF_FAIL)
        throw HostError(ErrorKind::PluginFailed,
                        "plugin " + pluginLabel() + " answered FF_FAIL to instantiate GL (code 18) for a viewport of " +
                            std::to_string(pWidth) + "x" + std::to_string(pHeight) +
                            ": see its alerts; check its configuration and shader files");
    return handle;
}

ffgl::Word HostSession::tryInstantiate(std::uint32_t pWidth, std::uint32_t pHeight)
{
    mContext->makeCurrent();
    const ffgl::Word handle = mPlugin->instantiateGL(ffgl::ViewportStruct{0, 0, pWidth, pHeight});
    // A reply of 0 counts as a refusal too: it is not recorded, and the caller gets FF_FAIL, so
    // one comparison covers both.
    if (handle != FF_FAIL && handle != 0) mInstances.push_back(handle);
    return handle == 0 ? FF_FAIL : handle;
}

bool HostSession::deinstantiate(ffgl::Word pHandle)
{
    mContext->makeCurrent();
    // Forgotten before the call and whatever the plugin answers, so the destructor does not
    // release the same handle again.
    std::erase(mInstances, pHandle);
    return mPlugin->deinstantiateGL(pHandle);
}

std::string HostSession::pluginLabel() const
{
    const std::string name = pluginNameText(mInfo);
    return name.empty() ? mPlugin->path() : name + " (" + mPlugin->path() + ")";
}

}  // namespace ffglhost
