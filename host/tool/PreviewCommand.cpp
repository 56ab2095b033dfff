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
    std::cerr << "preview: " << pFailure.caption << "\n";
    for (const std::string& line : pFailure.lines) std::cerr << "    " << line << "\n";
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
    if (!pSource.media) return;
    const double rate = pSource.rate().known() ? pSource.rate().value() : pFps;
    std::cout << "preview: playing " << (pInput == "-" ? "standard input" : pInput) << ", " << pSource.width() << "x"
              << pSource.height() << " at " << fixed(rate, rate == static_cast<int>(rate) ? 0 : 2) << " fps, "
              << (pSource.media->info().rewindable ? "in a loop" : "once, then its last frame stays") << "\n"
              << std::flush;
}

// For a member initialiser that needs the context current.
ffglhost::GLContext& madeCurrent(ffglhost::GLContext& pContext)
{
    pContext.makeCurrent();
    return pContext;
}

struct PreviewOptions {
    std::string path;
    std::string input;
    std::string secondInput;
    std::vector<std::string> parameters;
    std::string sizeText;
    std::optional<double> fps;
    std::string snapshots;
    std::uint64_t frames = 0;  // after which the preview ends; 0: until Q
    bool verbose = false;      // every frame told on standard output
};

// What the keys and the mouse set between frames.
struct Controls {
    bool running = true;
    bool forceReload = false;
    // Saved from the next frame drawn, which shows every key pressed before S.
    bool saveRequested = false;
    bool checkerboard = true;
    bool overlayShown = true;
    bool dragging = false;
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
    PreviewWindow mWindow;
    std::shared_ptr<ffglhost::GLContext> mContext;
    FileWatcher mWatcher;
    LiveEffect mEffect;
    ffglhost::FrameRenderer mRenderer;
    PreviewInput mFirst;
    std::optional<PreviewInput> mSecond;
    Overlay mOverlay;
    std::string mSnapshots;
    std::uint64_t mFrameLimit;
    bool mVerbose;

    Controls mControls;
    PreviewStatus mStatus;
    std::size_t mGiven = 1;
    std::uint64_t mFrame = 0;
    int mSaved = 0;
    Clock::time_point mLastFrame = Clock::now();
    // A save waits for the frame that shows its outcome, to be measured.
    bool mSaveShown = true;
    Clock::time_point mSaveSeen;
    std::string mSaveWhat;
    bool mReportedRefusal = false;
};

PreviewRun::PreviewRun(const PreviewOptions& pOptions, Size pSize, double pFps, PreviewSource pFirst,
                       std::optional<PreviewSource> pSecond)
    : mFps(pFps), mWindow("ffgl-host preview: " + pOptions.path, pSize.width, pSize.height),
      mContext(mWindow.sessionContext()),
      mEffect(pOptions.path, pSize.width, pSize.height, mContext, pOptions.parameters),
      mRenderer(madeCurrent(*mContext), pSize.width, pSize.height), mFirst(std::move(pFirst), pFps),
      mOverlay(mContext->gl()), mSnapshots(pOptions.snapshots.empty() ? mEffect.name() : pOptions.snapshots),
      mFrameLimit(pOptions.frames), mVerbose(pOptions.verbose)
{
    if (pSecond) mSecond.emplace(std::move(*pSecond), pFps);
    if (mEffect.hasInstance()) requireInputsGiven(mEffect.session(), mSecond.has_value());
    mGiven = inputsTaken();
    mWatcher.watch(mEffect.sources().allFiles());
    printWatched(mEffect.sources());
    if (mEffect.failure()) printFailure(*mEffect.failure());
    mRenderer.setClearColour(ffglhost::Rgba{40, 40, 40, 255});
}

std::size_t PreviewRun::inputsTaken()
{
    return mSecond && mEffect.hasInstance() && inputCountOf(mEffect.session()).maximum >= 2 ? 2u : 1u;
}

void PreviewRun::run()
{
    const auto framePeriod = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / mFps));
    Clock::time_point nextFrame = mLastFrame;
    for (;;) {
        handleEvents();
        if (!mControls.running) break;
        // Waiting for the next frame is waiting for a save: a save is seen
        // the moment it happens, not at the next look.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextFrame - Clock::now());
        const std::set<std::string> changed = mWatcher.waitForChanges(std::max(wait, std::chrono::milliseconds(0)));
        if (!changed.empty() || mControls.forceReload) rebuild(changed);
        if (Clock::now() < nextFrame) continue;
        nextFrame += framePeriod;
        if (nextFrame < Clock::now()) nextFrame = Clock::now() + framePeriod;
        drawFrame();
        finishFrame();
        if (mFrame == mFrameLimit) break;
    }
}

void PreviewRun::handleEvents()
{
    mControls.forceReload = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) mControls.running = false;
        if (event.type == SDL_KEYDOWN) handleKey(event.key);
        handleMouse(event);
    }
}

void PreviewRun::handleKey(const SDL_KeyboardEvent& pKey)
{
    std::size_t& selected = mStatus.selected;
    switch (pKey.keysym.sym) {
    case SDLK_q:
    case SDLK_ESCAPE: mControls.running = false; break;
    case SDLK_SPACE:
        mStatus.paused = !mStatus.paused;
        std::cout << "preview: " << (mStatus.paused ? "paused at " : "playing from ") << fixed(mStatus.time, 3)
                  << " s\n" << std::flush;
        break;
    case SDLK_r: mControls.forceReload = true; break;
    case SDLK_s: mControls.saveRequested = true; break;
    case SDLK_b: mControls.checkerboard = !mControls.checkerboard; break;
    case SDLK_h: mControls.overlayShown = !mControls.overlayShown; break;
    case SDLK_UP: if (selected > 0) --selected; break;
    case SDLK_DOWN: if (selected + 1 < mEffect.parameters().size()) ++selected; break;
    case SDLK_LEFT:
    case SDLK_RIGHT: {
        const float step = (pKey.keysym.mod & KMOD_SHIFT) != 0 ? 0.1f : 0.01f;
        mEffect.nudgeParameter(selected, pKey.keysym.sym == SDLK_LEFT ? -step : step);
        if (selected < mEffect.parameters().size())
            std::cout << "preview: " << mEffect.parameters()[selected].name << " "
                      << mEffect.parameters()[selected].display << "\n" << std::flush;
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
    const std::optional<std::size_t> point = mEffect.pointParameter();
    if (!point) return;
    int x = 0, y = 0;
    if (pEvent.type == SDL_MOUSEBUTTONDOWN && pEvent.button.button == SDL_BUTTON_LEFT) {
        mControls.dragging = true;
        x = pEvent.button.x, y = pEvent.button.y;
    } else if (pEvent.type == SDL_MOUSEMOTION && mControls.dragging) {
        x = pEvent.motion.x, y = pEvent.motion.y;
    } else if (pEvent.type == SDL_MOUSEBUTTONUP && pEvent.button.button == SDL_BUTTON_LEFT && mControls.dragging) {
        mControls.dragging = false;
        x = pEvent.button.x, y = pEvent.button.y;
    } else {
        return;
    }
    const PreviewWindow::PicturePoint at = mWindow.pictureAt(x, y);
    mEffect.setParameter(*point, at.x);
    mEffect.setParameter(*point + 1, at.y);
    if (!mControls.dragging) {
        const LiveParameter& across = mEffect.parameters()[*point];
        const LiveParameter& up = mEffect.parameters()[*point + 1];
        std::cout << "preview: " << across.name << " " << across.display << ", " << up.name << " " << up.display
                  << "\n" << std::flush;
    }
}

void PreviewRun::rebuild(const std::set<std::string>& pChanged)
{
    const bool forced = mControls.forceReload;
    const Clock::time_point seen = forced ? Clock::now() : mWatcher.firstEventTime();
    const bool freshLoad = forced || std::any_of(pChanged.begin(), pChanged.end(), [this](const std::string& pFile) {
                               return mEffect.sources().readOncePerLoad(pFile);
                           });
    mSaveWhat = forced ? std::string("R") : *pChanged.begin();
    const bool built = freshLoad ? mEffect.reloadLibrary() : mEffect.rebuildInstance();
    mWatcher.watch(mEffect.sources().allFiles());
    if (built) {
        if (mStatus.selected >= mEffect.parameters().size()) mStatus.selected = 0;
        mGiven = inputsTaken();
        std::cout << "preview: " << (freshLoad ? "reloaded " : "rebuilt ") << mEffect.name() << " after "
                  << mSaveWhat << " (build " << fixed(millisecondsSince(seen), 1) << " ms)\n" << std::flush;
    } else {
        std::cout << "preview: the build after " << mSaveWhat << " failed; still showing the last good one\n"
                  << std::flush;
        printFailure(*mEffect.failure());
        // A failure hidden with H would go unseen in the window.
        mControls.overlayShown = true;
    }
    mSaveSeen = seen;
    mSaveShown = false;
    mReportedRefusal = false;
}

void PreviewRun::drawFrame()
{
    mContext->makeCurrent();
    if (mEffect.hasInstance())
        drawPlugin();
    else
        mRenderer.beginFrame();
    if (mControls.saveRequested) saveSnapshot();
    mWindow.showPicture(mRenderer.outputTexture().Handle, mControls.checkerboard);
    if (mControls.overlayShown) drawPreviewOverlay(mOverlay, mEffect, mStatus, mWindow.width(), mWindow.height());
    mWindow.swap();
    glFinish();
}

void PreviewRun::drawPlugin()
{
    ffglhost::HostSession& session = mEffect.session();
    session.plugin().setTime(mEffect.handle(), mStatus.time);
    // Both inputs play on, the second also while a build takes only the first.
    const ffglhost::InputTexture* const inputs[] = {&mFirst.textureAt(mFrame, mStatus.time),
                                                    mSecond ? &mSecond->textureAt(mFrame, mStatus.time) : nullptr};
    const Clock::time_point start = Clock::now();
    const bool drawn = mRenderer.renderFrame(session.plugin(), mEffect.handle(),
                                             std::span<const ffglhost::InputTexture* const>(inputs, mGiven));
    glFinish();
    mStatus.pluginMs = millisecondsSince(start);
    if (!drawn && !mReportedRefusal) {
        std::cerr << "preview: " << mEffect.name() << " answered FF_FAIL to process OpenGL (code 17)"
                  << (inputCountOf(session).minimum == 2 && mGiven < 2
                          ? "; it takes two inputs: give the second with --input2 FILE"
                          : "")
                  << "\n";
        mReportedRefusal = true;
    }
}

void PreviewRun::saveSnapshot()
{
    char number[24];
    std::snprintf(number, sizeof number, "-%04d.png", ++mSaved);
    const std::string file = mSnapshots + number;
    mControls.saveRequested = false;
    try {
        ffglhost::savePng(mRenderer.readPixels(), file);
        std::cout << "preview: saved " << file << "\n" << std::flush;
    } catch (const HostError& error) {
        // A folder that cannot be written to is no reason to stop.
        std::cerr << "preview: " << error.what() << "\n";
    }
}

void PreviewRun::finishFrame()
{
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - mLastFrame).count();
    mStatus.fps = seconds > 0 ? 0.9 * mStatus.fps + 0.1 / seconds : mStatus.fps;
    mLastFrame = now;
    const double drawnAt = mStatus.time;
    if (!mStatus.paused) mStatus.time += 1.0 / mFps;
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
        ("input,i", po::value(&given.input)->value_name("IN"),
         "an image, a folder or pattern ('shots/*.png') of images shown one a frame, or a video, animated GIF, "
         "numbered sequence ('frames/%04d.png') or - (Y4M) played at its own time; in a loop. Default: a test pattern")
        ("input2", po::value(&given.secondInput)->value_name("IN2"),
         "the second input of a plugin that takes two (a transition's endImage), of the same kinds: its image i "
         "goes with image i of --input, a video's frames by their time")
        ("size", po::value(&given.sizeText)->value_name("WxH"), "viewport and window size (default: the input's, or 640x360)")
        ("fps", po::value(&fps)->value_name("N"),
         "frames per second, and the rate of the time (code 20); default: a video's own rate, else 30")
        ("param,p", po::value(&given.parameters)->value_name("NAME=VALUE"),
         "set a parameter at the start, in the units the plugin shows it in")
        ("snapshot", po::value(&given.snapshots)->value_name("PREFIX"),
         "where S saves the frame: PREFIX-0001.png... (default: the plugin's name in the current folder)")
        ("frames", po::value(&given.frames)->value_name("N"),
         "end after N frames shown, with status 0, as Q does (default: only Q, Escape or closing the window)")
        ("verbose,v", po::bool_switch(&given.verbose),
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
                        pArguments, options, given.path, values))
        return std::nullopt;
    if (values.count("fps")) {
        if (fps <= 0) throw HostError(ErrorKind::Usage, "--fps must be above 0");
        given.fps = fps;
    }
    if (values.count("frames") && given.frames == 0) throw HostError(ErrorKind::Usage, "--frames must be above 0");
    return given;
}

// The inputs opened, and the window's size and frame rate they give.
struct OpenedInputs {
    Size size{640, 360};
    double fps = 30.0;
    PreviewSource first;
    std::optional<PreviewSource> second;
};

OpenedInputs openInputs(const PreviewOptions& pGiven)
{
    OpenedInputs opened;
    if (!pGiven.input.empty()) {
        opened.first = openPreviewSource(pGiven.input, 0, 0);
        opened.size = Size{opened.first.width(), opened.first.height()};
    }
    if (!pGiven.sizeText.empty()) opened.size = parseSize(pGiven.sizeText, "size");
    if (pGiven.input.empty()) opened.first = openPreviewSource("", opened.size.width, opened.size.height);
    if (!pGiven.secondInput.empty()) opened.second = openPreviewSource(pGiven.secondInput, 0, 0, "--input2");
    opened.fps = pGiven.fps ? *pGiven.fps : opened.first.rate().known() ? opened.first.rate().value() : 30.0;
    return opened;
}

}  // namespace

int runPreview(const Arguments& pArguments)
{
    const std::optional<PreviewOptions> given = readPreviewOptions(pArguments);
    if (!given) return 0;
    OpenedInputs opened = openInputs(*given);
    printPlaying(given->input, opened.first, opened.fps);
    PreviewRun preview(*given, opened.size, opened.fps, std::move(opened.first), std::move(opened.second));
    preview.run();
    return 0;
}

}  // namespace ffgl_host_tool
