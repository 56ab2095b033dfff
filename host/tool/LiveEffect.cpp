/*
 * Keeps an effect drawing while its files are edited. A Loaded owns one session and the folder of
 * its library copy, while mSession and mHandle name the instance that last built. rebuildInstance
 * and reloadLibrary find the sources again and end in buildOn, which replaces that instance only
 * after the new one exists; otherwise failWith turns the alerts gathered in mAttemptAlerts into
 * mFailure. Parameter values pass from one instance to the next by name, through mRemembered.
 */
#include "LiveEffect.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "Diagnostics.h"
#include "ParameterSettings.h"
#include "ffglhost/HostError.h"

namespace ffgl_host_tool {
namespace {

void replaceAll(std::string& pText, const std::string& pFrom, const std::string& pTo)
{
    // An empty pFrom matches everywhere and the loop would not end; buildOn passes one when the
    // library runs from its own path.
    if (pFrom.empty()) return;
    // The search goes on behind the inserted text, so a pTo that contains pFrom is not replaced
    // again.
    for (std::size_t at = pText.find(pFrom); at != std::string::npos; at = pText.find(pFrom, at + pTo.size()))
        pText.replace(at, pFrom.size(), pTo);
}

}  // namespace

LiveEffect::Loaded::~Loaded()
{
    // Members are destroyed after this body, so without the reset the folder would be deleted
    // while its library is still loaded.
    mSession.reset();
    std::error_code ignored;
    // remove_all deletes the links that load made, not what they point to, so the user's shaders/
    // folder stays.
    if (!mFolder.empty()) std::filesystem::remove_all(mFolder, ignored);
}

LiveEffect::LiveEffect(std::string pLibrary, std::uint32_t pWidth, std::uint32_t pHeight,
                       std::shared_ptr<ffglhost::GLContext> pContext,
                       const std::vector<std::string>& pSettings)
    : mLibrary(std::move(pLibrary)), mWidth(pWidth), mHeight(pHeight), mContext(std::move(pContext)),
      mSettings(pSettings)
{
    // Must come before load, since failWith explains alerts with mSources.
    mSources = findPluginSources(mLibrary);
    // Generation 0 loads the library from its own path, without a copy. If only the build fails,
    // mLoaded stays, and rebuildInstance can try again on it.
    mLoaded = load(0);
    if (mLoaded) buildOn(*mLoaded, "the first build");
}

LiveEffect::~LiveEffect()
{
    // Closed here rather than by member destruction, so that its own folder goes before mCopies
    // and an alert raised while closing still finds mAttemptAlerts alive.
    mLoaded.reset();
    std::error_code ignored;
    if (!mCopies.empty()) std::filesystem::remove_all(mCopies, ignored);
}

std::string LiveEffect::name() const
{
    // mSession is null until a build succeeds, and while reloadLibrary tries a fresh copy; the
    // file name stands in then.
    if (mSession) {
        const std::string shown = ffglhost::pluginNameText(mSession->info());
        if (!shown.empty()) return shown;
    }
    return std::filesystem::path(mLibrary).filename().string();
}

ffglhost::SessionOptions LiveEffect::sessionOptions()
{
    ffglhost::SessionOptions options;
    options.mCaptureAlerts = true;
    options.mSharedContext = mContext;
    // The captured this stays valid because the class can be neither copied nor moved.
    options.mOnAlert = [this](const ffglhost::Alert& pAlert) { mAttemptAlerts.push_back(pAlert); };
    return options;
}

std::unique_ptr<LiveEffect::Loaded> LiveEffect::load(int pGeneration)
{
    auto loaded = std::make_unique<Loaded>();
    std::string path = mLibrary;
    // Cleared here and not in buildOn, so that alerts raised while loading are still there when
    // the build after it fails.
    mAttemptAlerts.clear();
    try {
        if (pGeneration > 0) {
            if (mCopies.empty()) {
                // mkdtemp writes the final name over the X's in pattern itself, which is why
                // pattern is kept as mCopies afterwards. One such folder serves all later
                // generations.
                std::string pattern = (std::filesystem::temp_directory_path() / "ffgl-preview-XXXXXX").string();
                if (mkdtemp(pattern.data()) == nullptr)
                    throw ffglhost::HostError(ffglhost::ErrorKind::HostGL,
                                              "cannot make a folder for the library's copies in " +
                                                  std::filesystem::temp_directory_path().string());
                mCopies = pattern;
            }
            // Made absolute because the links below store this path: a relative target would be
            // looked up from the copy's folder.
            const std::filesystem::path library = std::filesystem::absolute(mLibrary);
            // Recorded before anything is created, so that a throw further down lets Loaded's
            // destructor clear away a half-made copy.
            loaded->mFolder = mCopies / std::to_string(pGeneration);
            std::filesystem::create_directories(loaded->mFolder);
            path = (loaded->mFolder / library.filename()).string();
            std::filesystem::copy_file(library, path);
            // reloadLibrary found the sources just before this load.
            if (!mSources.mIniBase.empty())
                std::filesystem::create_directory_symlink(library.parent_path() / "shaders",
                                                          loaded->mFolder / "shaders");
            // The plugin starts its shader check from beside itself.
            const std::filesystem::path check = library.parent_path() / "shadeweaver-shader-check";
            if (std::filesystem::exists(check))
                std::filesystem::create_symlink(check, loaded->mFolder / "shadeweaver-shader-check");
        }
        loaded->mSession = std::make_unique<ffglhost::HostSession>(path, sessionOptions());
        return loaded;
    } catch (const std::filesystem::filesystem_error& error) {
        failWith("Cannot copy the library to load it afresh", {error.what()});
    } catch (const ffglhost::HostError& error) {
        failWith("Cannot load " + std::filesystem::path(mLibrary).filename().string(), {error.what()});
    }
    // Both handlers have stored the failure by now; returning drops loaded and its folder.
    return nullptr;
}

void LiveEffect::failWith(std::string pCaption, std::vector<std::string> pLines)
{
    BuildFailure failure{std::move(pCaption), {}};
    // Alerts come first: they say why, the host's own line only what.
    for (ffglhost::Alert alert : mAttemptAlerts) {
        // Each caption stands at the margin with its explanation indented by two spaces below it.
        failure.mLines.push_back(alert.mCaption);
        for (const std::string& line : explainedAlertLines(alert, mSources)) failure.mLines.push_back("  " + line);
    }
    for (std::string& line : pLines) failure.mLines.push_back(std::move(line));
    mFailure = std::move(failure);
}

bool LiveEffect::buildOn(Loaded& pLoaded, const std::string& pWhat)
{
    ffglhost::HostSession& session = *pLoaded.mSession;
    // Captions of a copy's shaders name its folder: show the library's.
    const std::string copyFolder = pLoaded.mFolder.empty() ? std::string() : pLoaded.mFolder.string();
    const std::string libraryFolder = std::filesystem::absolute(mLibrary).parent_path().string();
    const ffgl::Word handle = session.tryInstantiate(mWidth, mHeight);
    // Has to run before failWith copies these texts into mFailure.
    for (ffglhost::Alert& alert : mAttemptAlerts) {
        replaceAll(alert.mCaption, copyFolder, libraryFolder);
        replaceAll(alert.mText, copyFolder, libraryFolder);
    }
    // A failure returns before mSession, mHandle or mParameters change, so the previous instance
    // can go on drawing.
    if (handle == ffgl::FF_FAIL) {
        // The library's own path, not its copy's, is what the user knows.
        std::string shownName = ffglhost::pluginNameText(session.info());
        if (shownName.empty()) shownName = name();
        // mHandle still holds the old instance here even during a reload, which blanks mSession
        // alone.
        failWith(shownName + ": " + pWhat + " failed" + (mHandle != 0 ? "; showing the last good one" : ""),
                 {shownName + " (" + mLibrary + ") answered FF_FAIL to instantiate GL (code 18); still showing the "
                                                "last good build, if any, until a save fixes it"});
        return false;
    }
    // The old instance is released only when it lives in this same session. On a reload mSession
    // is null, and the old one goes with its Loaded.
    if (mSession == pLoaded.mSession.get() && mHandle != 0) mSession->deinstantiate(mHandle);
    mSession = pLoaded.mSession.get();
    mHandle = handle;
    mFailure.reset();
    if (!mSettings.empty()) {
        // --param is in the plugin's units, so it waits for the first
        // instance that builds; the values are remembered from there on.
        try {
            applyParameters(session.plugin(), handle, mSettings);
        } catch (const ffglhost::HostError& error) {
            std::cerr << "preview: " << error.what() << "\n";
        }
        // Cleared after an error too, so a bad setting is reported once; with mRemembered empty,
        // readParameters takes the values from the instance.
        mSettings.clear();
        mRemembered.clear();
    }
    readParameters(session, handle);
    return true;
}

bool LiveEffect::rebuildInstance()
{
    mSources = findPluginSources(mLibrary);
    // Nothing is loaded when the first load failed, so the save that asks for a new instance tries
    // the library again.
    if (!mLoaded) return reloadLibrary();
    mAttemptAlerts.clear();
    return buildOn(*mLoaded, "the new build");
}

bool LiveEffect::reloadLibrary()
{
    mSources = findPluginSources(mLibrary);
    // The count rises even when the load fails, so each attempt gets a folder name not used
    // before.
    std::unique_ptr<Loaded> fresh = load(++mGeneration);
    if (!fresh) return false;
    // The session being replaced must not be the one buildOn rebuilds on.
    ffglhost::HostSession* previous = mSession;
    const ffgl::Word previousHandle = mHandle;
    mSession = nullptr;
    if (!buildOn(*fresh, "the reload of the library")) {
        // mLoaded still owns this session, since it is replaced only below; fresh, unless it is
        // kept, is destroyed on return.
        mSession = previous;
        mHandle = previousHandle;
        // With nothing good to keep, the new load is the one to build on.
        if (mHandle == 0) mLoaded = std::move(fresh);
        return false;
    }
    mLoaded = std::move(fresh);  // unloads the previous copy and its instance
    return true;
}

// Gives the instance the remembered value of every parameter of that name
// and remembers the others' as they are; the range is what the display
// shows at normalised 0 and 1, as FreeFrame tells a host no range.
void LiveEffect::readParameters(ffglhost::HostSession& pSession, ffgl::Word pHandle)
{
    ffglhost::PluginLibrary& plugin = pSession.plugin();
    std::vector<LiveParameter> parameters;
    const std::uint32_t count = plugin.getNumParameters();
    // FF_FAIL as a count is a huge number, so it has to be excluded or the loop would run on it.
    for (std::uint32_t i = 0; i < count && count != ffgl::FF_FAIL; ++i) {
        LiveParameter parameter;
        parameter.mName = plugin.getParameterName(i);
        parameter.mType = plugin.getParameterType(i);
        const auto remembered = mRemembered.find(parameter.mName);
        // Looked up by name, not index, so values survive a reload that reorders the parameters.
        // The plugin answers with a float's bits in an integer: 0x3F000000 is 0.5.
        parameter.mValue = remembered != mRemembered.end()
                              ? remembered->second
                              : std::bit_cast<float>(static_cast<std::uint32_t>(plugin.getParameter(pHandle, i)));
        // Trying 0 and 1 on an event would trigger it, and a text has no such range.
        if (parameter.mType != ffgl::FF_TYPE_EVENT && parameter.mType != ffgl::FF_TYPE_TEXT) {
            plugin.setParameter(pHandle, i, 0.0f);
            const std::string atZero = plugin.getParameterDisplay(pHandle, i);
            plugin.setParameter(pHandle, i, 1.0f);
            const std::string atOne = plugin.getParameterDisplay(pHandle, i);
            // Displays "0" and "4" give "0 to 4"; an empty one at 0, or the same at both ends,
            // leaves the range empty.
            if (!atZero.empty() && atZero != atOne) parameter.mRange = atZero + " to " + atOne;
            // Undoes the two trial values, and is also where a remembered value reaches the new
            // instance.
            plugin.setParameter(pHandle, i, parameter.mValue);
        }
        parameter.mDisplay = plugin.getParameterDisplay(pHandle, i);
        mRemembered[parameter.mName] = parameter.mValue;
        parameters.push_back(std::move(parameter));
    }
    mParameters = std::move(parameters);
}

void LiveEffect::nudgeParameter(std::size_t pIndex, float pStep)
{
    if (pIndex >= mParameters.size()) return;
    const LiveParameter& parameter = mParameters[pIndex];
    // These two follow the sign alone: a step of 0.1 sets 1, and -0.1 sets 0. Others land on
    // multiples of 0.0001, so a step below half of that is rounded away.
    if (parameter.mType == ffgl::FF_TYPE_BOOLEAN || parameter.mType == ffgl::FF_TYPE_EVENT)
        setParameter(pIndex, pStep > 0 ? 1.0f : 0.0f);
    else  // on the steps' grid, so that five tenths down from 0.5 are 0, not 1.49012e-08
        setParameter(pIndex, std::round((parameter.mValue + pStep) * 1e4f) / 1e4f);
}

void LiveEffect::setParameter(std::size_t pIndex, float pValue)
{
    // A zero mHandle also means that mSession may be null, so this test guards the dereference
    // below.
    if (pIndex >= mParameters.size() || mHandle == 0) return;
    LiveParameter& parameter = mParameters[pIndex];
    ffglhost::PluginLibrary& plugin = mSession->plugin();
    parameter.mValue = std::clamp(pValue, 0.0f, 1.0f);
    plugin.setParameter(mHandle, static_cast<std::uint32_t>(pIndex), parameter.mValue);
    // Read back after the set, as the text is the plugin's own rendering of the new value.
    parameter.mDisplay = plugin.getParameterDisplay(mHandle, static_cast<std::uint32_t>(pIndex));
    // An event's 1 is left out, so that a press does not return as its value after the next build.
    if (parameter.mType != ffgl::FF_TYPE_EVENT) mRemembered[parameter.mName] = parameter.mValue;
}

std::optional<std::size_t> LiveEffect::pointParameter() const
{
    // Written as i + 1 < size because size - 1 would wrap round for an empty list. The pair must
    // be adjacent: x at 2 and y at 3 give 2.
    for (std::size_t i = 0; i + 1 < mParameters.size(); ++i)
        if (mParameters[i].mType == ffgl::FF_TYPE_XPOS && mParameters[i + 1].mType == ffgl::FF_TYPE_YPOS) return i;
    return std::nullopt;
}

}  // namespace ffgl_host_tool
