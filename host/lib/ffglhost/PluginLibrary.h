// A FreeFrame GL plugin file loaded with the platform's real loader (dlopen
// on Linux, LoadLibraryW on Windows; plugMain looked up by name), with each
// function code wrapped in a typed call.
//
// Which calls need an OpenGL context current on the calling thread:
//   - none:            getInfo, getExtendedInfo, getPluginCaps, the parameter
//                      queries of the plugin (4, 5, 6, 15) and call() with them;
//   - host's choice:   initialise and deinitialise (real hosts differ; test both);
//   - context current: instantiateGL, processOpenGL, deinstantiateGL, and the
//                      instance's own context for everything done with a handle.
// Calls must not overlap (the plugin has no locks).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ffgl/FreeFrame.h"

namespace ffglhost {

class AlertCapture;

using ffgl::Word;

// One finished call, for tracing.
struct CallRecord {
    std::uint32_t mCode;
    Word mInput;
    Word mInstance;
    Word mReply;
};

// The plain name of a function code ("instantiate GL"), or "unknown".
const char* codeName(std::uint32_t pCode);

class PluginLibrary {
public:
    // Loads the file at pPath (on Linux RTLD_NOW | RTLD_LOCAL) and finds plugMain.
    // Throws HostError (PluginFile) for a missing file, a file that is not a
    // loadable library (a text file, a library with unresolved symbols) and
    // a library without plugMain. Loading the same path twice gives the same
    // loaded copy; copy the file under another name to get a second one.
    //
    // With pCapture, SHADEWEAVERGL_ALERTS=stderr is set before loading
    // (unless already set) and every call runs inside pCapture->capture, so
    // the plugin's alerts land in pCapture->alerts() (setCaptureScope can
    // narrow that to the calls that alert). The capture must outlive this
    // object.
    explicit PluginLibrary(const std::string& pPath, AlertCapture* pCapture = nullptr);
    // Unloads the library (dlclose, FreeLibrary), running the plugin's static
    // destructors.
    ~PluginLibrary();

    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const std::string& path() const { return mPath; }
    // The file name without its folder, as messages show the plugin.
    std::string fileName() const;

    // plugMain(code, input, instance) as it is, with capture and tracing.
    Word call(std::uint32_t pCode, Word pInput = 0, Word pInstance = 0);
    Word call(ffgl::Code pCode, Word pInput = 0, Word pInstance = 0);

    // Code 0 and code 13: the plugin's record, or null when the reply is
    // FF_FAIL or 0. The record belongs to the plugin and lives until unload.
    const ffgl::PluginInfoStruct* getInfo();
    const ffgl::PluginExtendedInfoStruct* getExtendedInfo();

    // Code 10: the reply, as a number (1 = supported for yes/no capabilities).
    std::uint32_t getPluginCaps(ffgl::Capability pCapability);

    // Codes 1 and 2: true for FF_SUCCESS.
    bool initialise();
    bool deinitialise();

    // Code 18 with the address of pViewport: the instance handle, or FF_FAIL.
    Word instantiateGL(const ffgl::ViewportStruct& pViewport);
    // Code 19 with the handle in the instance word (and 0 in the input
    // word): true for FF_SUCCESS.
    bool deinstantiateGL(Word pHandle);
    // Code 17 with the address of pRecord: true for FF_SUCCESS. The host's
    // framebuffer, viewport and input textures must be set up; FrameRenderer
    // does that.
    bool processOpenGL(Word pHandle, const ffgl::ProcessOpenGLStruct& pRecord);

    // Parameters. Texts are copied out of the plugin; a failed query gives
    // an empty text (names, displays) or FF_FAIL (numbers, types).
    std::uint32_t getNumParameters();                    // code 4
    std::string getParameterName(std::uint32_t pIndex);  // code 5
    Word getParameterDefault(std::uint32_t pIndex);      // code 6, raw reply
    Word getParameterType(std::uint32_t pIndex);         // code 15
    std::string getParameterDisplay(Word pHandle, std::uint32_t pIndex);  // code 7
    Word getParameter(Word pHandle, std::uint32_t pIndex);                // code 9, raw reply
    bool setParameter(Word pHandle, std::uint32_t pIndex, float pValue);  // code 8, normalised value
    bool setParameterText(Word pHandle, std::uint32_t pIndex, const std::string& pText);
    bool setTime(Word pHandle, double pSeconds);  // code 20, address of a 64-bit float

    // Receives every call after it returned; none by default.
    void setCallObserver(std::function<void(const CallRecord&)> pObserver);

    // Which calls run inside the capture. Each capture moves standard error
    // twice, which a long render would pay at every frame, so a caller that
    // need not count every alert narrows it to the calls where plugins
    // alert; the others' alerts then reach standard error as written.
    enum class CaptureScope {
        EveryCall,
        // The first call, codes 0, 1, 2, 13, 18, 19 and the unload, and of
        // code 17 an instance's first frame, where a plugin checks its draw
        // and finds most OpenGL errors.
        AlertingCalls,
    };
    void setCaptureScope(CaptureScope pScope) { mCaptureScope = pScope; }

private:
    bool capturesCall(std::uint32_t pCode, Word pInstance) const;
    void noteInstances(std::uint32_t pCode, Word pInput, Word pInstance, Word pReply);

    std::string mPath;
    void* mHandle = nullptr;
    ffgl::PlugMainFunction mPlugMain = nullptr;
    AlertCapture* mCapture;
    CaptureScope mCaptureScope = CaptureScope::EveryCall;
    // Set by the first call, from whichever thread a host calls on.
    std::atomic<bool> mCalled{false};
    std::vector<Word> mUndrawnInstances;  // made by code 18, no frame yet
    std::function<void(const CallRecord&)> mObserver;
};

// Texts of the fixed-size fields, cut at the first zero byte.
std::string uniqueIdText(const ffgl::PluginInfoStruct& pInfo);
std::string pluginNameText(const ffgl::PluginInfoStruct& pInfo);
// A reply that is the address of a NUL-terminated text; "" for 0 or FF_FAIL.
std::string replyText(Word pReply);

}  // namespace ffglhost
