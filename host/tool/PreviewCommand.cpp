// ffgl-host preview: a window showing the plugin's output at the host's
// frame rate, rebuilt on every save of its INI, shaders or ISF file, so that
// a shader author edits, saves and looks without restarting anything.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>

#include "CommonOptions.h"
#include "FileWatcher.h"
#include "InputCount.h"
#include "LiveEffect.h"
#include "Overlay.h"
#include "PreviewInputs.h"
#include "PreviewOverlay.h"
#include "PreviewWindow.h"
#include "ffglhost/FrameRenderer.h"
#include "ffglhost/HostError.h"

namespace ffgl_host_tool {
namespace {

using Clock = std::chrono::steady_clock;
using ffglhost::ErrorKind;
using ffglhost::HostError;

// Clock is steady, so a change of the system time cannot distort a measured build or frame.
double millisecondsSince(Clock::time_point pStart)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - pStart).count();
}

std::string fixed(double pValue, int pDecimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", pDecimals, pValue);
    return text;
}

void printFailure(const BuildFailure& pFailure)
{
    std::cerr << "preview: " << pFailure.mCaption << "\n";
    for (const std::string& line : pFailure.mLines) std::cerr << "    " << line << "\n";
    std::cerr << std::flush;
}

void printWatched(const PluginSources& pSources)
{
    std::cout << "preview: watching";
    for (const std::string& file : pSources.allFiles()) std::cout << " " << file;
    std::cout << "\n" << std::flush;
}

void printPlaying(const std::string& pInput, const PreviewSource& pSource, double pFps)
{
    // Only a source with media has a rate and an end to tell of; the others print nothing.
    if (!pSource.mMedia) return;
    const double rate = pSource.rate().known() ? pSource.rate().value() : pFps;
    // A whole rate is shown without decimals: 25 gives "25", 29.97 gives "29.97".
    std::cout << "preview: playing " << (pInput == "-" ? "standard input" : pInput) << ", " << pSource.width() << "x"
              << pSource.height() << " at " << fixed(rate, rate == static_cast<int>(rate) ? 0 : 2) << " fps, "
              << (pSource.mMedia->info().mRewindable ? "in a loop" : "once, then its last frame stays") << "\n"
              << std::flush;
}

// For a member initialiser that needs the context current.
ffglhost::GLContext& madeCurrent(ffglhost::GLContext& pContext)
{
    pContext.makeCurrent();
    return pContext;
}

// The command line as given, before any input is opened. An empty text or an unset mFps means the
// option was left out, and openInputs or PreviewRun then fills in a value.
struct PreviewOptions {
    std::string mPath;
    std::string mInput;
    std::string mSecondInput;
    std::vector<std::string> mParameters;
    std::string mSizeText;
    std::optional<double> mFps;
    std::string mSnapshots;
    std::uint64_t mFrames = 0;  // after which the preview ends; 0: until Q
    bool mVerbose = false;      // every frame told on standard output
};

// What the keys and the mouse set between frames.
struct Controls {
    bool mRunning = true;
    // Lasts for one pass of the loop: handleEvents clears it before it reads the keys.
    bool mForceReload = false;
    // Saved from the next frame drawn, which shows every key pressed before S.
    bool mSaveRequested = false;
    bool mCheckerboard = true;
    bool mOverlayShown = true;
    // Set from the press of the left button until its release, so that plain pointer movement
    // changes nothing.
    bool mDragging = false;
};

// The window, the effect and its inputs, and the loop that shows them.
class PreviewRun {
public:
    PreviewRun(const PreviewOptions& pOptions, Size pSize, double pFps, PreviewSource pFirst,
               std::optional<PreviewSource> pSecond);
    void run();

private:
    void handleEvents();
    void handleKey(const SDL_KeyboardEvent& pKey);
    void handleMouse(const SDL_Event& pEvent);
    void rebuild(const std::set<std::string>& pChanged);
    void drawFrame();
    void drawPlugin();
    void saveSnapshot();
    void finishFrame();
    // What each build takes: a second input only when it has room for one,
    // as a plugin given more inputs than it takes may refuse the frame.
    std::size_t inputsTaken();

    double mFps;
    // Members are built in this order whatever the initialiser list says: the context comes from
    // the window, and the effect and the renderer need the context. Destruction runs backwards, so
    // the window goes after everything that draws with it. Keep the order when adding a member.
    PreviewWindow mWindow;
    std::shared_ptr<ffglhost::GLContext> mContext;
    FileWatcher mWatcher;
    LiveEffect mEffect;
    ffglhost::FrameRenderer mRenderer;
    PreviewInput mFirst;
    std::optional<PreviewInput> mSecond;
    Overlay mOverlay;
    std::string mSnapshots;
    // 0 means no limit: mFrame is at least 1 whenever it is compared.
    std::uint64_t mFrameLimit;
    bool mVerbose;

    Controls mControls;
    PreviewStatus mStatus;
    // How many inputs renderFrame is handed. It is 2 only when mSecond exists, and is worked out
    // again after each build that succeeds.
    std::size_t mGiven = 1;
    // Frames shown so far, which also picks the input image. It goes on counting while the time is
    // paused.
    std::uint64_t mFrame = 0;
    int mSaved = 0;
    Clock::time_point mLastFrame = Clock::now();
    // A save waits for the frame that shows its outcome, to be measured.
    bool mSaveShown = true;
    Clock::time_point mSaveSeen;
    std::string mSaveWhat;
    // Keeps a plugin that refuses every frame to one message per build.
    bool mReportedRefusal = false;
};

// The effect is built before the renderer and may have failed; the preview then starts all the
// same and shows the failure. mSnapshots falls back on the effect's name, so mEffect has to be
// declared ahead of it.
PreviewRun::PreviewRun(const PreviewOptions& pOptions, Size pSize, double pFps, PreviewSource pFirst,
                       std::optional<PreviewSource> pSecond)
    : mFps(pFps), mWindow("ffgl-host preview: " + pOptions.mPath, pSize.mWidth, pSize.mHeight),
      mContext(mWindow.sessionContext()),
      mEffect(pOptions.mPath, pSize.mWidth, pSize.mHeight, mContext, pOptions.mParameters),
      mRenderer(madeCurrent(*mContext), pSize.mWidth, pSize.mHeight), mFirst(std::move(pFirst), pFps),
      mOverlay(mContext->gl()), mSnapshots(pOptions.mSnapshots.empty() ? mEffect.name() : pOptions.mSnapshots),
      mFrameLimit(pOptions.mFrames), mVerbose(pOptions.mVerbose)
{
    if (pSecond) mSecond.emplace(std::move(*pSecond), pFps);
    // The check asks the plugin's session, so it waits for an instance to exist. A plugin whose
    // first build failed is not checked here, and drawPlugin gives the hint about a missing second
    // input later.
    if (mEffect.hasInstance()) requireInputsGiven(mEffect.session(), mSecond.has_value());
    mGiven = inputsTaken();
    mWatcher.watch(mEffect.sources().allFiles());
    printWatched(mEffect.sources());
    if (mEffect.failure()) printFailure(*mEffect.failure());
    mRenderer.setClearColour(ffglhost::Rgba{40, 40, 40, 255});
}

std::size_t PreviewRun::inputsTaken()
{
    // The tests run from left to right, so the session is asked for its input count only once an
    // instance is known to exist.
    return mSecond && mEffect.hasInstance() && inputCountOf(mEffect.session()).mMaximum >= 2 ? 2u : 1u;
}

// One thread does everything in turn: keys, saves, then a frame when it is due. At 30 fps a frame
// is due every 33.3 ms, and a key may wait about that long, as only a save ends the wait early.
void PreviewRun::run()
{
    const auto framePeriod = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / mFps));
    // Already past when the loop starts, so the first frame is drawn without a wait.
    Clock::time_point nextFrame = mLastFrame;
    for (;;) {
        handleEvents();
        if (!mControls.mRunning) break;
        // Waiting for the next frame is waiting for a save: a save is seen
        // the moment it happens, not at the next look.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextFrame - Clock::now());
        // The wait is cut to whole milliseconds and may not be negative: with 0.7 ms left it is 0,
        // and the loop comes round again until the frame is due.
        const std::set<std::string> changed = mWatcher.waitForChanges(std::max(wait, std::chrono::milliseconds(0)));
        if (!changed.empty() || mControls.mForceReload) rebuild(changed);
        // A save can wake the loop early. The rebuild is done by then, but the frame keeps its
        // place in the rhythm.
        if (Clock::now() < nextFrame) continue;
        nextFrame += framePeriod;
        // After a long build the missed frames are dropped. Without this a 500 ms build at 30 fps
        // would be followed by some 15 frames drawn back to back to catch up.
        if (nextFrame < Clock::now()) nextFrame = Clock::now() + framePeriod;
        drawFrame();
        finishFrame();
        // Compared after finishFrame has counted the frame, so a limit of 1 ends after one frame
        // shown.
        if (mFrame == mFrameLimit) break;
    }
}

void PreviewRun::handleEvents()
{
    // Without this, one press of R would reload the plugin on every pass.
    mControls.mForceReload = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) mControls.mRunning = false;
        if (event.type == SDL_KEYDOWN) handleKey(event.key);
        // Gets every event, as it sorts out the mouse ones itself.
        handleMouse(event);
    }
}

void PreviewRun::handleKey(const SDL_KeyboardEvent& pKey)
{
    // A reference into the status, so the overlay shows the new choice with the next frame.
    std::size_t& selected = mStatus.mSelected;
    switch (pKey.keysym.sym) {
    case SDLK_q:
    case SDLK_ESCAPE: mControls.mRunning = false; break;
    case SDLK_SPACE:
        // Only the time stands still: frames are still drawn, so saves and parameter changes stay
        // visible while paused.
        mStatus.mPaused = !mStatus.mPaused;
        std::cout << "preview: " << (mStatus.mPaused ? "paused at " : "playing from ") << fixed(mStatus.mTime, 3)
                  << " s\n" << std::flush;
        break;
    case SDLK_r: mControls.mForceReload = true; break;
    case SDLK_s: mControls.mSaveRequested = true; break;
    case SDLK_b: mControls.mCheckerboard = !mControls.mCheckerboard; break;
    case SDLK_h: mControls.mOverlayShown = !mControls.mOverlayShown; break;
    case SDLK_UP: if (selected > 0) --selected; break;
    // Written as selected + 1 < size, because size - 1 would wrap round for a plugin without
    // parameters.
    case SDLK_DOWN: if (selected + 1 < mEffect.parameters().size()) ++selected; break;
    case SDLK_LEFT:
    case SDLK_RIGHT: {
        // Key repeats are not filtered out, so a held arrow key goes on stepping, by 0.01 or with
        // Shift by 0.1.
        const float step = (pKey.keysym.mod & KMOD_SHIFT) != 0 ? 0.1f : 0.01f;
        mEffect.nudgeParameter(selected, pKey.keysym.sym == SDLK_LEFT ? -step : step);
        if (selected < mEffect.parameters().size())
            std::cout << "preview: " << mEffect.parameters()[selected].mName << " "
                      << mEffect.parameters()[selected].mDisplay << "\n" << std::flush;
        break;
    }
    default: break;
    }
}

// A drag with the left button sets the point (the first x and y position
// pair) where the pointer is, as a host's mouse does; its value is told on
// the terminal once the button is let go.
void PreviewRun::handleMouse(const SDL_Event& pEvent)
{
    // Asked anew for each event, as a reload may bring other parameters.
    const std::optional<std::size_t> point = mEffect.pointParameter();
    if (!point) return;
    int x = 0, y = 0;
    if (pEvent.type == SDL_MOUSEBUTTONDOWN && pEvent.button.button == SDL_BUTTON_LEFT) {
        mControls.mDragging = true;
        x = pEvent.button.x, y = pEvent.button.y;
    } else if (pEvent.type == SDL_MOUSEMOTION && mControls.mDragging) {
        x = pEvent.motion.x, y = pEvent.motion.y;
    } else if (pEvent.type == SDL_MOUSEBUTTONUP && pEvent.button.button == SDL_BUTTON_LEFT && mControls.mDragging) {
        // Cleared before the value is set, so that the test at the end can tell the release from a
        // movement. The place of the release still counts as the last point.
        mControls.mDragging = false;
        x = pEvent.button.x, y = pEvent.button.y;
    } else {
        return;
    }
    const PreviewWindow::PicturePoint at = mWindow.pictureAt(x, y);
    mEffect.setParameter(*point, at.mX);
    // The y position is the parameter right after the x position.
    mEffect.setParameter(*point + 1, at.mY);
    if (!mControls.mDragging) {
        const LiveParameter& across = mEffect.parameters()[*point];
        const LiveParameter& up = mEffect.parameters()[*point + 1];
        std::cout << "preview: " << across.mName << " " << across.mDisplay << ", " << up.mName << " " << up.mDisplay
                  << "\n" << std::flush;
    }
}

// Builds anew after a save or R and records what the next frame has to report. A save of a file
// that the plugin reads once per load needs the library loaded afresh; for any other file a new
// instance is enough. When both R and a save are waiting, R decides.
void PreviewRun::rebuild(const std::set<std::string>& pChanged)
{
    const bool forced = mControls.mForceReload;
    // A save is timed from the watcher's first event, not from this call, so the printed time
    // includes any delay before the build began.
    const Clock::time_point seen = forced ? Clock::now() : mWatcher.firstEventTime();
    // Asked before the build, while the sources still describe the plugin as it was when the file
    // was saved.
    const bool freshLoad = forced || std::any_of(pChanged.begin(), pChanged.end(), [this](const std::string& pFile) {
                               return mEffect.sources().readOncePerLoad(pFile);
                           });
    // pChanged is empty only when R was pressed, so begin() is valid here. The set is sorted: of
    // a.ini and b.frag saved together, a.ini is named.
    mSaveWhat = forced ? std::string("R") : *pChanged.begin();
    const bool built = freshLoad ? mEffect.reloadLibrary() : mEffect.rebuildInstance();
    // Done after a failed build too, since the INI may list other files now and the repair may be
    // made in one of them.
    mWatcher.watch(mEffect.sources().allFiles());
    if (built) {
        // The new build may have fewer parameters: with the sixth chosen and three left, the
        // choice goes back to the first.
        if (mStatus.mSelected >= mEffect.parameters().size()) mStatus.mSelected = 0;
        mGiven = inputsTaken();
        std::cout << "preview: " << (freshLoad ? "reloaded " : "rebuilt ") << mEffect.name() << " after "
                  << mSaveWhat << " (build " << fixed(millisecondsSince(seen), 1) << " ms)\n" << std::flush;
    } else {
        std::cout << "preview: the build after " << mSaveWhat << " failed; still showing the last good one\n"
                  << std::flush;
        // mGiven is left as it was, because the instance still drawing is the one it was worked
        // out for.
        printFailure(*mEffect.failure());
        // A failure hidden with H would go unseen in the window.
        mControls.mOverlayShown = true;
    }
    // finishFrame reports the time since then once a frame has been shown, also for a failed
    // build, whose outcome is the error in the overlay.
    mSaveSeen = seen;
    mSaveShown = false;
    mReportedRefusal = false;
}

void PreviewRun::drawFrame()
{
    // OpenGL calls go to whichever context is current on the thread, so the one the effect and
    // renderer share is set for each frame.
    mContext->makeCurrent();
    if (mEffect.hasInstance())
        drawPlugin();
    else
        mRenderer.beginFrame();
    // Read from the renderer's output before the window is drawn, so the PNG holds neither
    // checkerboard nor overlay.
    if (mControls.mSaveRequested) saveSnapshot();
    mWindow.showPicture(mRenderer.outputTexture().Handle, mControls.mCheckerboard);
    if (mControls.mOverlayShown) drawPreviewOverlay(mOverlay, mEffect, mStatus, mWindow.width(), mWindow.height());
    mWindow.swap();
    // Waits until the queued drawing and the swap are carried out; otherwise finishFrame would
    // take its time too early and report a save as shown too soon.
    glFinish();
}

void PreviewRun::drawPlugin()
{
    ffglhost::HostSession& session = mEffect.session();
    // The time has to be set before renderFrame, which draws the picture for it.
    session.plugin().setTime(mEffect.handle(), mStatus.mTime);
    // Both inputs play on, the second also while a build takes only the first.
    const ffglhost::InputTexture* const inputs[] = {&mFirst.textureAt(mFrame, mStatus.mTime),
                                                    mSecond ? &mSecond->textureAt(mFrame, mStatus.mTime) : nullptr};
    // Taken after the inputs are fetched, so reading an image or video frame does not count as the
    // plugin's time.
    const Clock::time_point start = Clock::now();
    // The null entry for a missing second input is never passed on, as mGiven is 1 then.
    const bool drawn = mRenderer.renderFrame(session.plugin(), mEffect.handle(),
                                             std::span<const ffglhost::InputTexture* const>(inputs, mGiven));
    // Commands may only be queued when renderFrame returns, and without this the measured time
    // would leave out the work still to be done.
    glFinish();
    mStatus.mPluginMs = millisecondsSince(start);
    if (!drawn && !mReportedRefusal) {
        std::cerr << "preview: " << mEffect.name() << " answered FF_FAIL to process OpenGL (code 17)"
                  << (inputCountOf(session).mMinimum == 2 && mGiven < 2
                          ? "; it takes two inputs: give the second with --input2 FILE"
                          : "")
                  << "\n";
        mReportedRefusal = true;
    }
}

void PreviewRun::saveSnapshot()
{
    char number[24];
    // Numbers start at 0001 and go up even when the save fails. Four digits are a minimum, so
    // 10000 is written in full.
    std::snprintf(number, sizeof number, "-%04d.png", ++mSaved);
    const std::string file = mSnapshots + number;
    // Cleared before the attempt, so that a failing save is not tried again on each frame.
    mControls.mSaveRequested = false;
    try {
        ffglhost::savePng(mRenderer.readPixels(), file);
        std::cout << "preview: saved " << file << "\n" << std::flush;
    } catch (const HostError& error) {
        // A folder that cannot be written to is no reason to stop.
        std::cerr << "preview: " << error.what() << "\n";
    }
}

// Called once after each frame drawn: updates the rate shown, moves the time on and reports a save
// that has just become visible.
void PreviewRun::finishFrame()
{
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - mLastFrame).count();
    // A running average that gives the newest frame a tenth: with 30 shown, a frame of 50 ms (20
    // fps) makes it 0.9 * 30 + 0.1 * 20 = 29. Two equal clock readings leave it unchanged instead
    // of dividing by zero.
    mStatus.mFps = seconds > 0 ? 0.9 * mStatus.mFps + 0.1 / seconds : mStatus.mFps;
    mLastFrame = now;
    // Kept for the verbose line, which tells the time the frame was drawn at, not the next one's.
    const double drawnAt = mStatus.mTime;
    // The time moves by a fixed step and not by the clock: at 30 fps, 30 frames are one second of
    // plugin time even when drawing them takes longer.
    if (!mStatus.mPaused) mStatus.mTime += 1.0 / mFps;
    ++mFrame;
    if (mFrame == 1) std::cout << "preview: first frame shown\n" << std::flush;
    if (mVerbose) std::cout << "preview: frame " << mFrame << " shown, time " << fixed(drawnAt, 3) << " s\n" << std::flush;
    if (!mSaveShown) {
        std::cout << "preview: the save of " << mSaveWhat << " was on screen " << fixed(millisecondsSince(mSaveSeen), 1)
                  << " ms after it was seen\n" << std::flush;
        mSaveShown = true;
    }
}

// The options given, or nothing when --help or --version was answered.
std::optional<PreviewOptions> readPreviewOptions(const Arguments& pArguments)
{
    PreviewOptions given;
    double fps = 0;
    po::options_description options("Options");
    options.add_options()
        ("input,i", po::value(&given.mInput)->value_name("IN"),
         "an image, a folder or pattern ('shots/*.png') of images shown one a frame, or a video, animated GIF, "
         "numbered sequence ('frames/%04d.png') or - (Y4M) played at its own time; in a loop. Default: a test pattern")
        ("input2", po::value(&given.mSecondInput)->value_name("IN2"),
         "the second input of a plugin that takes two (a transition's endImage), of the same kinds: its image i "
         "goes with image i of --input, a video's frames by their time")
        ("size", po::value(&given.mSizeText)->value_name("WxH"), "viewport and window size (default: the input's, or 640x360)")
        ("fps", po::value(&fps)->value_name("N"),
         "frames per second, and the rate of the time (code 20); default: a video's own rate, else 30")
        ("param,p", po::value(&given.mParameters)->value_name("NAME=VALUE"),
         "set a parameter at the start, in the units the plugin shows it in")
        ("snapshot", po::value(&given.mSnapshots)->value_name("PREFIX"),
         "where S saves the frame: PREFIX-0001.png... (default: the plugin's name in the current folder)")
        ("frames", po::value(&given.mFrames)->value_name("N"),
         "end after N frames shown, with status 0, as Q does (default: only Q, Escape or closing the window)")
        ("verbose,v", po::bool_switch(&given.mVerbose),
         "tell every frame shown on standard output: its number and the time it was drawn at");
    po::variables_map values;
    if (!parseArguments("preview",
                        "Shows the plugin's output in a window and rebuilds it whenever its INI, a\n"
                        "shader it lists or its ISF file is saved; a build that fails leaves the last\n"
                        "good one drawing and shows the error. The picture is drawn over a checkerboard\n"
                        "where its alpha lets it through. Keys: space pauses the time, S saves the frame\n"
                        "as PNG, R reloads, Up/Down choose a parameter, Left/Right change it (Shift:\n"
                        "faster), B turns the checkerboard off and on, H hides and shows the overlay, Q\n"
                        "or Escape quits. Dragging with the mouse sets the first x/y position pair.",
                        pArguments, options, given.mPath, values))
        return std::nullopt;
    // Only a rate that was given is stored, so that openInputs can tell a missing one and take the
    // input's own.
    if (values.count("fps")) {
        if (fps <= 0) throw HostError(ErrorKind::Usage, "--fps must be above 0");
        given.mFps = fps;
    }
    // 0 stands for no limit inside the program, so it is refused as a given value.
    if (values.count("frames") && given.mFrames == 0) throw HostError(ErrorKind::Usage, "--frames must be above 0");
    return given;
}

// The inputs opened, and the window's size and frame rate they give.
struct OpenedInputs {
    Size mSize{640, 360};
    double mFps = 30.0;
    PreviewSource mFirst;
    std::optional<PreviewSource> mSecond;
};

// The order matters: a given input is opened first because it sets the size, --size then overrides
// that, and the test pattern comes after both because it is made at the final size. A 1920x1080
// video with --size 960x540 thus gets a 960x540 window.
OpenedInputs openInputs(const PreviewOptions& pGiven)
{
    OpenedInputs opened;
    if (!pGiven.mInput.empty()) {
        opened.mFirst = openPreviewSource(pGiven.mInput, 0, 0);
        opened.mSize = Size{opened.mFirst.width(), opened.mFirst.height()};
    }
    if (!pGiven.mSizeText.empty()) opened.mSize = parseSize(pGiven.mSizeText, "size");
    if (pGiven.mInput.empty()) opened.mFirst = openPreviewSource("", opened.mSize.mWidth, opened.mSize.mHeight);
    // The second input changes neither the window's size nor the frame rate.
    if (!pGiven.mSecondInput.empty()) opened.mSecond = openPreviewSource(pGiven.mSecondInput, 0, 0, "--input2");
    // --fps comes first, then the input's own rate, then 30: a 25 fps video runs at 25, and at 60
    // with --fps 60.
    opened.mFps = pGiven.mFps ? *pGiven.mFps : opened.mFirst.rate().known() ? opened.mFirst.rate().value() : 30.0;
    return opened;
}

}  // namespace

// Reads the options, opens the inputs and runs the loop until it ends. A HostError from any of
// these steps is not caught here and reaches the caller.
int runPreview(const Arguments& pArguments)
{
    const std::optional<PreviewOptions> given = readPreviewOptions(pArguments);
    if (!given) return 0;
    OpenedInputs opened = openInputs(*given);
    // Has to come before the next statement, which moves the source out of opened.
    printPlaying(given->mInput, opened.mFirst, opened.mFps);
    PreviewRun preview(*given, opened.mSize, opened.mFps, std::move(opened.mFirst), std::move(opened.mSecond));
    preview.run();
    return 0;
}

}  // namespace ffgl_host_tool
