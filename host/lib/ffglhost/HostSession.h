// A plugin run the way a host runs it: load, get info and check it,
// initialise, create instances with the context current, and at the end
// deinstantiate what is left, deinitialise and unload.
//
// The default order is: code 0 (get info, type checked), code 10 with
// capability 4 (OpenGL processing, must be 1), then code 1 (initialise) with
// the context current. Real hosts differ, so both of these can change:
//   - initialiseFirst:          code 1 before codes 0 and 10;
//   - initialiseWithoutContext: code 1 before any context exists, which is
//                               created only afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ffgl/FreeFrame.h"
#include "ffglhost/AlertCapture.h"
#include "ffglhost/GLContext.h"
#include "ffglhost/PluginLibrary.h"

namespace ffglhost {

struct SessionOptions {
    ContextKind mContext = defaultContextKind();  // Egl on Linux, Wgl on Windows
    std::string mDisplay;                    // for Glx; empty means $DISPLAY
    bool mInitialiseFirst = false;
    bool mInitialiseWithoutContext = false;
    bool mCaptureAlerts = true;              // alerts go to alerts(), not to the plugin's dialogs
    // Alerts are captured at the calls where plugins alert, of the frames
    // each instance's first; this captures them at every call, for a caller
    // that must count each one (PluginLibrary::setCaptureScope says what it
    // costs).
    bool mCaptureEveryCall = false;
    // A context to share instead of creating one, as a host runs several
    // plugins in one context (a chain of effects drawing into each other's
    // inputs); context and display are then unused.
    std::shared_ptr<GLContext> mSharedContext;
    // Set before the plugin is loaded, so they also see what happens while
    // the constructor runs (and fails).
    std::function<void(const Alert&)> mOnAlert;    // each captured alert, as it is found
    std::function<void(const CallRecord&)> mOnCall;  // each plugMain call, after it returned
    // What the plugin writes to standard error besides alerts, while alerts
    // are captured; by default it goes on to standard error.
    std::function<void(std::string_view)> mOnOtherOutput;
};

class HostSession {
public:
    // Runs everything up to and including code 1. Throws HostError: the
    // plugin file's errors, Context, and PluginFailed when code 0 fails, the
    // type is neither effect nor source, OpenGL processing is not offered or
    // code 1 answers FF_FAIL. Leaves the context current.
    explicit HostSession(const std::string& pPluginPath, const SessionOptions& pOptions = {});
    // Makes the context current, deinstantiates every instance still alive,
    // deinitialises, unloads the plugin and then destroys the context.
    ~HostSession();

    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Code 18 with a viewport of pWidth x pHeight at (0, 0); the context is
    // made current first. Throws HostError (PluginFailed) for FF_FAIL.
    ffgl::Word instantiate(std::uint32_t pWidth, std::uint32_t pHeight);
    // The same, but answers FF_FAIL instead of throwing.
    ffgl::Word tryInstantiate(std::uint32_t pWidth, std::uint32_t pHeight);
    // Code 19 for a handle from instantiate; true for FF_SUCCESS.
    bool deinstantiate(ffgl::Word pHandle);

    PluginLibrary& plugin() { return *mPlugin; }
    GLContext& context() { return *mContext; }
    const std::shared_ptr<GLContext>& sharedContext() const { return mContext; }
    AlertCapture& alerts() { return mAlerts; }
    const ffgl::PluginInfoStruct& info() const { return mInfo; }
    // "Name (file.so)", for messages.
    std::string pluginLabel() const;

private:
    void queryAndCheckInfo();
    void initialisePlugin();
    void createContext();

    SessionOptions mOptions;
    AlertCapture mAlerts;
    std::shared_ptr<GLContext> mContext;   // outlives the plugin: unloading may still touch OpenGL
    std::unique_ptr<PluginLibrary> mPlugin;
    ffgl::PluginInfoStruct mInfo{};
    bool mInitialised = false;
    std::vector<ffgl::Word> mInstances;
};

}  // namespace ffglhost
