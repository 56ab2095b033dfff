// The effect a preview shows, rebuilt while it runs: a new instance when a
// shader was saved, the library loaded afresh when its INI or ISF file was
// (the plugin reads its INI, and an ISF file's header, once per load). A build that fails leaves the last good
// instance drawing and keeps the failure for the overlay.
//
// The loader gives the same copy of a library for the same path until every
// reference is closed, and the last good copy must stay loaded while the
// new one is tried; so every load after the first is of a fresh copy of the
// file in a folder of its own, with the library's shaders/ folder linked
// beside it for an INI found there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PluginSources.h"
#include "ffglhost/HostSession.h"

namespace ffgl_host_tool {

struct BuildFailure {
    std::string mCaption;             // the first alert's, or what failed
    std::vector<std::string> mLines;  // every alert, explained (Diagnostics)
};

struct LiveParameter {
    std::string mName;
    ffgl::Word mType;
    float mValue;          // normalised, as the host sends it
    std::string mDisplay;  // code 7: in the plugin's units
    std::string mRange;    // "0 to 4", from the display at 0 and 1; empty when not a number
};

class LiveEffect {
public:
    // Loads and builds the first instance; a failure is kept (failure()),
    // not thrown, so that the preview can wait for a save that fixes it.
    // pSettings are --param texts, applied to the first instance built.
    // Every session runs in pContext.
    LiveEffect(std::string pLibrary, std::uint32_t pWidth, std::uint32_t pHeight,
               std::shared_ptr<ffglhost::GLContext> pContext,
               const std::vector<std::string>& pSettings);
    ~LiveEffect();

    // A new instance from the shader files as they are now.
    bool rebuildInstance();
    // The library loaded afresh (its INI and ISF header read again), then a
    // new instance.
    bool reloadLibrary();

    bool hasInstance() const { return mHandle != 0; }
    ffglhost::HostSession& session() { return *mSession; }
    ffgl::Word handle() const { return mHandle; }
    const std::optional<BuildFailure>& failure() const { return mFailure; }
    const PluginSources& sources() const { return mSources; }
    std::string name() const;

    std::vector<LiveParameter>& parameters() { return mParameters; }
    // Moves a parameter by pStep of its range, clamped, and remembers it by
    // name for the next builds.
    void nudgeParameter(std::size_t pIndex, float pStep);
    // Sets a parameter to the normalised pValue, clamped, remembered alike.
    void setParameter(std::size_t pIndex, float pValue);
    // The first x position (FreeFrame type 5) followed by its y position
    // (type 6), by the index of the x: the point a host's mouse sets.
    std::optional<std::size_t> pointParameter() const;

private:
    struct Loaded {
        std::unique_ptr<ffglhost::HostSession> mSession;
        std::filesystem::path mFolder;  // of the copy; empty for the original
        ~Loaded();
    };

    std::unique_ptr<Loaded> load(int pGeneration);
    bool buildOn(Loaded& pLoaded, const std::string& pWhat);
    void readParameters(ffglhost::HostSession& pSession, ffgl::Word pHandle);
    ffglhost::SessionOptions sessionOptions();
    void failWith(std::string pCaption, std::vector<std::string> pLines);

    std::string mLibrary;
    std::uint32_t mWidth;
    std::uint32_t mHeight;
    std::shared_ptr<ffglhost::GLContext> mContext;  // the window's, shared by every session
    PluginSources mSources;
    std::filesystem::path mCopies;  // folder of the copies, made at the first reload
    int mGeneration = 0;

    std::unique_ptr<Loaded> mLoaded;
    ffglhost::HostSession* mSession = nullptr;
    ffgl::Word mHandle = 0;
    std::vector<LiveParameter> mParameters;
    std::map<std::string, float> mRemembered;  // by name, normalised
    std::vector<std::string> mSettings;        // --param, until an instance takes them

    std::vector<ffglhost::Alert> mAttemptAlerts;
    std::optional<BuildFailure> mFailure;
};

}  // namespace ffgl_host_tool
