// ffgl-host preview: a window showing the plugin's output at the host's
// frame rate, rebuilt on every save of its INI, shaders or ISF file, so that
// a shader author edits, saves and looks without restarting anything.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "CommonOptions.h"
#include "FileWatcher.h"
#include "InputCount.h"
#include "LiveEffect.h"
#include "Overlay.h"
#include "PreviewInputs.h"
#include "PreviewWindow.h"
#include "ffglhost/FrameRenderer.h"
#include "ffglhost/HostError.h"
#include "ffglhost/InputTexture.h"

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

struct FrameStats {
    double fps = 0;
    double pluginMs = 0;
};

// A quoted source line and its caret, moved left together as far as needed
// for the caret to show in pColumns characters; long lines are cut at the
// right edge anyway, and the caret is what matters.
std::vector<std::string> fitQuotesToWidth(const std::vector<std::string>& pLines, std::size_t pColumns)
{
    std::vector<std::string> fitted = pLines;
    for (std::size_t i = 1; i < fitted.size(); ++i) {
        const std::size_t caret = fitted[i].find('^');
        if (caret == std::string::npos || fitted[i].find_first_not_of(' ') != caret) continue;
        const std::size_t bar = fitted[i - 1].find(" | ");
        if (bar == std::string::npos || caret + 4 < pColumns) continue;
        // Keep "  16 | ", drop source characters after it.
        const std::size_t keep = bar + 3;
        const std::size_t cut = std::min(caret - keep, caret + 4 - pColumns / 2 - keep);
        fitted[i - 1] = fitted[i - 1].substr(0, keep) + "..." + fitted[i - 1].substr(keep + cut + 3);
        fitted[i] = fitted[i].substr(0, caret - cut) + "^";
    }
    return fitted;
}

// What the window shows over the picture: the failed build at the top,
// the parameters at the top right, the rates and keys at the bottom.
void drawOverlay(Overlay& pOverlay, LiveEffect& pEffect, std::size_t pSelected, const FrameStats& pStats,
                 double pTime, bool pPaused, int pWidth, int pHeight)
{
    constexpr float kStatusBackground[4] = {0, 0, 0, 0.6f};
    constexpr float kErrorBackground[4] = {0.25f, 0, 0, 0.85f};
    int errorLines = 0;
    if (const auto& failure = pEffect.failure()) {
        std::vector<OverlayLine> lines{{failure->caption, 255, 120, 120}};
        const std::size_t room = static_cast<std::size_t>(std::max(2, pHeight / 2 / pOverlay.lineHeight()));
        const std::vector<std::string> shown = fitQuotesToWidth(failure->lines, pOverlay.charactersAcross(pWidth));
        for (const std::string& line : shown) {
            if (lines.size() + 1 >= room) {
                lines.push_back({"... (the whole log is on the terminal)"});
                break;
            }
            lines.push_back({line});
        }
        pOverlay.drawBox(lines, Corner::Full, pWidth, pHeight, kErrorBackground);
        errorLines = static_cast<int>(lines.size());
    }
    if (errorLines == 0 && !pEffect.parameters().empty()) {
        std::vector<OverlayLine> lines;
        for (std::size_t i = 0; i < pEffect.parameters().size(); ++i) {
            const LiveParameter& parameter = pEffect.parameters()[i];
            OverlayLine line{(i == pSelected ? "> " : "  ") + parameter.name + " " + parameter.display +
                             (parameter.range.empty() ? "" : "  (" + parameter.range + ")")};
            if (i == pSelected) line.g = 230, line.b = 120;
            lines.push_back(line);
        }
        pOverlay.drawBox(lines, Corner::TopRight, pWidth, pHeight, kStatusBackground);
    }
    const std::string status = fixed(pStats.fps, 1) + " fps  plugin " + fixed(pStats.pluginMs, 2) + " ms  t " +
                               fixed(pTime, 1) + " s" + (pPaused ? " (paused)" : "");
    pOverlay.drawBox({{status}}, Corner::BottomLeft, pWidth, pHeight, kStatusBackground);
}

}  // namespace

int runPreview(const Arguments& pArguments)
{
    po::options_description options("Options");
    std::string input;
    std::string secondInput;
    std::vector<std::string> parameters;
    std::string sizeText;
    double fps = 30.0;
    std::string snapshots;
    options.add_options()
        ("input,i", po::value(&input)->value_name("IMG|FOLDER|PATTERN"),
         "input image, or a folder or pattern ('shots/*.png') of images played in a loop; default: a test pattern")
        ("input2", po::value(&secondInput)->value_name("IMG|FOLDER|PATTERN"),
         "the second input of a plugin that takes two (a transition's endImage), of the same kinds: its image i "
         "goes with image i of --input")
        ("size", po::value(&sizeText)->value_name("WxH"), "viewport and window size (default: the input's, or 640x360)")
        ("fps", po::value(&fps)->default_value(fps), "frames per second, and the rate of the time (code 20)")
        ("param,p", po::value(&parameters)->value_name("NAME=VALUE"),
         "set a parameter at the start, in the units the plugin shows it in")
        ("snapshot", po::value(&snapshots)->value_name("PREFIX"),
         "where S saves the frame: PREFIX-0001.png... (default: the plugin's name in the current folder)");
    std::string path;
    po::variables_map values;
    if (!parseArguments("preview",
                        "Shows the plugin's output in a window and rebuilds it whenever its INI, a\n"
                        "shader it lists or its ISF file is saved; a build that fails leaves the last\n"
                        "good one drawing and shows the error. Keys: space pauses the time, S saves\n"
                        "the frame as PNG, R reloads, Up/Down choose a parameter, Left/Right change it\n"
                        "(Shift: faster), Q or Escape quits.",
                        pArguments, options, path, values))
        return 0;
    if (fps <= 0) throw HostError(ErrorKind::Usage, "--fps must be above 0");

    Size size{640, 360};
    std::vector<ffglhost::Image> images;
    if (!input.empty()) {
        images = loadPreviewInputs(input, 0, 0);
        size = Size{images.front().width, images.front().height};
    }
    if (!sizeText.empty()) size = parseSize(sizeText, "size");
    if (input.empty()) images = loadPreviewInputs("", size.width, size.height);
    const std::vector<ffglhost::Image> secondImages =
        secondInput.empty() ? std::vector<ffglhost::Image>{} : loadPreviewInputs(secondInput, 0, 0, "--input2");

    PreviewWindow window("ffgl-host preview: " + path, size.width, size.height);
    const std::shared_ptr<ffglhost::GLContext> hostContext = window.sessionContext();
    FileWatcher watcher;
    LiveEffect effect(path, size.width, size.height, hostContext, parameters);
    if (effect.hasInstance()) requireInputsGiven(effect.session(), !secondImages.empty());
    // What each build takes: a second input only when it has room for one,
    // as a plugin given more inputs than it takes may refuse the frame.
    const auto inputsTaken = [&effect, &secondImages] {
        return !secondImages.empty() && effect.hasInstance() && inputCountOf(effect.session()).maximum >= 2 ? 2u : 1u;
    };
    std::size_t given = inputsTaken();
    watcher.watch(effect.sources().allFiles());
    printWatched(effect.sources());
    if (effect.failure()) printFailure(*effect.failure());

    hostContext->makeCurrent();
    ffglhost::FrameRenderer renderer(*hostContext, size.width, size.height);
    renderer.setClearColour(ffglhost::Rgba{40, 40, 40, 255});
    std::vector<ffglhost::InputTexture> textures;
    for (const ffglhost::Image& image : images) textures.emplace_back(image);
    std::vector<ffglhost::InputTexture> secondTextures;
    for (const ffglhost::Image& image : secondImages) secondTextures.emplace_back(image);
    Overlay overlay(hostContext->gl());
    if (snapshots.empty()) snapshots = effect.name();

    const auto framePeriod = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    double time = 0;
    bool paused = false;
    std::size_t selected = 0;
    std::uint64_t frame = 0;
    int saved = 0;
    FrameStats stats;
    Clock::time_point lastFrame = Clock::now();
    Clock::time_point nextFrame = lastFrame;
    // A save waits for the frame that shows its outcome, to be measured.
    bool saveShown = true;
    Clock::time_point saveSeen;
    std::string saveWhat;
    bool reportedRefusal = false;
    // Saved from the next frame drawn, which shows every key pressed before S.
    bool saveRequested = false;

    for (bool running = true; running;) {
        SDL_Event event;
        bool forceReload = false;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
            if (event.type != SDL_KEYDOWN) continue;
            const bool fast = (event.key.keysym.mod & KMOD_SHIFT) != 0;
            switch (event.key.keysym.sym) {
            case SDLK_q:
            case SDLK_ESCAPE: running = false; break;
            case SDLK_SPACE: paused = !paused; break;
            case SDLK_r: forceReload = true; break;
            case SDLK_UP: if (selected > 0) --selected; break;
            case SDLK_DOWN: if (selected + 1 < effect.parameters().size()) ++selected; break;
            case SDLK_LEFT:
            case SDLK_RIGHT: {
                const float step = fast ? 0.1f : 0.01f;
                effect.nudgeParameter(selected, event.key.keysym.sym == SDLK_LEFT ? -step : step);
                if (selected < effect.parameters().size())
                    std::cout << "preview: " << effect.parameters()[selected].name << " "
                              << effect.parameters()[selected].display << "\n" << std::flush;
                break;
            }
            case SDLK_s: saveRequested = true; break;
            default: break;
            }
        }
        if (!running) break;

        // Waiting for the next frame is waiting for a save: a save is seen
        // the moment it happens, not at the next look.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextFrame - Clock::now());
        const std::set<std::string> changed = watcher.waitForChanges(std::max(wait, std::chrono::milliseconds(0)));
        if (!changed.empty() || forceReload) {
            const Clock::time_point seen = forceReload ? Clock::now() : watcher.firstEventTime();
            const bool freshLoad =
                forceReload || std::any_of(changed.begin(), changed.end(), [&effect](const std::string& pFile) {
                    return effect.sources().readOncePerLoad(pFile);
                });
            saveWhat = forceReload ? std::string("R") : *changed.begin();
            const bool built = freshLoad ? effect.reloadLibrary() : effect.rebuildInstance();
            watcher.watch(effect.sources().allFiles());
            if (built) {
                if (selected >= effect.parameters().size()) selected = 0;
                given = inputsTaken();
                std::cout << "preview: " << (freshLoad ? "reloaded " : "rebuilt ") << effect.name() << " after "
                          << saveWhat << " (build " << fixed(millisecondsSince(seen), 1) << " ms)\n" << std::flush;
            } else {
                std::cout << "preview: the build after " << saveWhat << " failed; still showing the last good one\n"
                          << std::flush;
                printFailure(*effect.failure());
            }
            saveSeen = seen;
            saveShown = false;
            reportedRefusal = false;
        }
        if (Clock::now() < nextFrame) continue;
        nextFrame += framePeriod;
        if (nextFrame < Clock::now()) nextFrame = Clock::now() + framePeriod;

        hostContext->makeCurrent();
        if (effect.hasInstance()) {
            ffglhost::HostSession& session = effect.session();
            session.plugin().setTime(effect.handle(), time);
            const Clock::time_point start = Clock::now();
            const ffglhost::InputTexture* const inputs[] = {
                &textures[frame % textures.size()],
                secondTextures.empty() ? nullptr : &secondTextures[frame % secondTextures.size()]};
            const bool drawn = renderer.renderFrame(session.plugin(), effect.handle(),
                                                    std::span<const ffglhost::InputTexture* const>(inputs, given));
            glFinish();
            stats.pluginMs = millisecondsSince(start);
            if (!drawn && !reportedRefusal) {
                std::cerr << "preview: " << effect.name() << " answered FF_FAIL to process OpenGL (code 17)"
                          << (inputCountOf(session).minimum == 2 && given < 2
                                  ? "; it takes two inputs: give the second with --input2 FILE"
                                  : "")
                          << "\n";
                reportedRefusal = true;
            }
        } else {
            renderer.beginFrame();
        }
        if (saveRequested) {
            char number[16];
            std::snprintf(number, sizeof number, "-%04d.png", ++saved);
            const std::string file = snapshots + number;
            saveRequested = false;
            try {
                ffglhost::savePng(renderer.readPixels(), file);
                std::cout << "preview: saved " << file << "\n" << std::flush;
            } catch (const HostError& error) {
                // A folder that cannot be written to is no reason to stop.
                std::cerr << "preview: " << error.what() << "\n";
            }
        }
        window.showFramebuffer(renderer.framebuffer(), size.width, size.height);
        drawOverlay(overlay, effect, selected, stats, time, paused, window.width(), window.height());
        window.swap();
        glFinish();

        const Clock::time_point now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - lastFrame).count();
        stats.fps = seconds > 0 ? 0.9 * stats.fps + 0.1 / seconds : stats.fps;
        lastFrame = now;
        if (!paused) time += 1.0 / fps;
        ++frame;
        if (frame == 1) std::cout << "preview: first frame shown\n" << std::flush;
        if (!saveShown) {
            std::cout << "preview: the save of " << saveWhat << " was on screen " << fixed(millisecondsSince(saveSeen), 1)
                      << " ms after it was seen\n" << std::flush;
            saveShown = true;
        }
    }
    return 0;
}

}  // namespace ffgl_host_tool
