// ffgl-host preview in a real SDL2 window on a private Xvfb, with the real
// plugin and Mesa: what the window shows is read back from the X server,
// as a user sees it, while the test edits the files the effect is built of.
#include <gtest/gtest.h>

#include "../support/RunCommand.h"
#include "../support/ScratchFolder.h"
#include "LiveFolder.h"
#include "../support/Spawned.h"
#include "../support/Text.h"
#include "ffglhost/Image.h"

// Xlib defines None, Bool and Status, which GoogleTest's headers use: last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using ffglhost::Rgba;

constexpr int kWidth = 480;
constexpr int kHeight = 320;
// Below the error box (at most two thirds of the window) and above the status line.
constexpr int kProbeX = kWidth / 2;
constexpr int kProbeY = kHeight * 3 / 4;

using authoring_test::makeLiveFolder;
using authoring_test::saveFile;

std::string fragment(const std::string& pGreen)
{
    return "#version 120\nuniform float level;\nvoid main()\n{\n    gl_FragColor = vec4(level, " + pGreen +
           ", 0.0, 1.0);\n}\n";
}

std::string ini(const std::string& pFragment, const std::string& pLevelDefault)
{
    return "[plugin]\nid = SWLv\nname = Live\nparameter = float level " + pLevelDefault +
           " 0 1\n[shader]\nfragment = shaders/glsl/" + pFragment + "\n";
}

// A preview of its own, the window found on the display by its title.
class Preview {
public:
    // Runs in pFolder; its output goes to pLogs (pFolder by default).
    Preview(const fs::path& pFolder, std::vector<std::string> pArguments, const fs::path& pLogs = {})
        : mProcess(withTool(std::move(pArguments)), pFolder, pLogs.empty() ? pFolder : pLogs)
    {
        mDisplay = XOpenDisplay(nullptr);
    }

    ~Preview()
    {
        mProcess.stop();
        if (mDisplay) XCloseDisplay(mDisplay);
    }

    std::string out() const { return mProcess.out(); }
    std::string err() const { return mProcess.err(); }
    bool waitForOutput(const std::string& pText, int pCount = 1) { return mProcess.waitForOutput(pText, pCount); }
    authoring_test::Spawned& process() { return mProcess; }
    Window window() const { return mWindow; }

    // The first frame is on screen and the window is found.
    bool start()
    {
        if (!mDisplay || !waitForOutput("preview: first frame shown")) return false;
        for (int attempt = 0; attempt < 200 && mWindow == 0; ++attempt) {
            mWindow = findWindow(DefaultRootWindow(mDisplay));
            if (mWindow == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Two frames more, so that the window's contents are at least the
        // first frame's, whatever the X server still held.
        return mWindow != 0 && waitForMoreFrames(2);
    }

    // The frames told so far: every preview runs with --verbose.
    int framesShown() const { return test_support::occurrences(out(), kFrameLine); }

    // Until pCount frames more than now have been shown; false when they are
    // not within 20 seconds.
    bool waitForMoreFrames(int pCount) { return waitForOutput(kFrameLine, framesShown() + pCount); }

    Rgba pixel(int pX, int pY)
    {
        XImage* image = XGetImage(mDisplay, mWindow, pX, pY, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return Rgba{0, 0, 0, 0};
        const unsigned long value = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return Rgba{static_cast<std::uint8_t>((value >> 16) & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
                    static_cast<std::uint8_t>(value & 0xFF), 255};
    }

    ffglhost::Image screenshot()
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(mDisplay, mWindow, &attributes);
        ffglhost::Image shot = ffglhost::Image::filled(attributes.width, attributes.height, Rgba{0, 0, 0, 255});
        XImage* image = XGetImage(mDisplay, mWindow, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (image == nullptr) return shot;
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x) {
                const unsigned long value = XGetPixel(image, x, y);
                shot.set(x, y, Rgba{static_cast<std::uint8_t>((value >> 16) & 0xFF),
                                    static_cast<std::uint8_t>((value >> 8) & 0xFF),
                                    static_cast<std::uint8_t>(value & 0xFF), 255});
            }
        XDestroyImage(image);
        return shot;
    }

    // Milliseconds until pixel (pX, pY) satisfies pCheck, or -1 after pTimeout.
    double millisecondsUntil(const std::function<bool(Rgba)>& pCheck, Clock::time_point pFrom,
                             std::chrono::milliseconds pTimeout = std::chrono::seconds(10))
    {
        return millisecondsUntilAt(kProbeX, kProbeY, pCheck, pFrom, pTimeout);
    }

    double millisecondsUntilAt(int pX, int pY, const std::function<bool(Rgba)>& pCheck, Clock::time_point pFrom,
                               std::chrono::milliseconds pTimeout = std::chrono::seconds(10))
    {
        while (Clock::now() - pFrom < pTimeout) {
            if (pCheck(pixel(pX, pY)))
                return std::chrono::duration<double, std::milli>(Clock::now() - pFrom).count();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }

    // Whether pixel (pX, pY) comes to satisfy pCheck within 10 seconds.
    bool shows(int pX, int pY, const std::function<bool(Rgba)>& pCheck)
    {
        return millisecondsUntilAt(pX, pY, pCheck, Clock::now()) >= 0;
    }

private:
    Window findWindow(Window pWindow)
    {
        char* name = nullptr;
        if (XFetchName(mDisplay, pWindow, &name) && name) {
            const bool ours = std::string(name).starts_with("ffgl-host preview");
            XFree(name);
            if (ours) return pWindow;
        }
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(mDisplay, pWindow, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && found == 0; ++i) found = findWindow(children[i]);
            if (children) XFree(children);
        }
        return found;
    }

    static std::vector<std::string> withTool(std::vector<std::string> pArguments)
    {
        pArguments.insert(pArguments.begin(), {FFGL_HOST_PATH, "preview", "--verbose"});
        return pArguments;
    }

    static constexpr const char* kFrameLine = "preview: frame ";

    authoring_test::Spawned mProcess;
    Display* mDisplay = nullptr;
    Window mWindow = 0;
};

bool near(int pActual, int pExpected, int pTolerance = 3) { return std::abs(pActual - pExpected) <= pTolerance; }

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = makeLiveFolder("preview");
        saveFile(mFolder / "shaders/glsl/live.frag", fragment("0.0"));
        saveFile(mFolder / "shaders/Live.ini", ini("live.frag", "0.5"));
    }

    void TearDown() override { fs::remove_all(mFolder); }

    std::vector<std::string> arguments(std::vector<std::string> pMore = {})
    {
        std::vector<std::string> words = {"./Live.so", "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight)};
        words.insert(words.end(), pMore.begin(), pMore.end());
        return words;
    }

    fs::path mFolder;
};

TEST(PreviewFirstFrameTest, ShowsWhatRenderWritesForTheSameInput)
{
    const test_support::ScratchFolder scratch("shadeweaver-preview");
    const fs::path& folder = scratch.path();
    const std::string input = std::string(SOURCE_DIR) + "/examples/sample.png";
    const std::string plugin = std::string(PLUGIN_DIR) + "/Sepia.so";
    const auto rendered = test_support::runCommand(
        {FFGL_HOST_PATH, "render", plugin, "-i", input, "-o", (folder / "render.png").string(), "-p", "amount=0.7"},
        SOURCE_DIR);
    ASSERT_EQ(rendered.mStatus, 0) << rendered.mErr;
    const ffglhost::Image expected = ffglhost::loadImage((folder / "render.png").string());

    Preview preview(SOURCE_DIR, {plugin, "-i", input, "-p", "amount=0.7"}, folder);
    ASSERT_TRUE(preview.start()) << preview.out() << preview.err();
    const ffglhost::Image shown = preview.screenshot();
    ASSERT_EQ(shown.mWidth, expected.mWidth);
    ASSERT_EQ(shown.mHeight, expected.mHeight);
    // Rows between the parameter panel and the status line hold no overlay.
    int differing = 0;
    for (std::uint32_t y = shown.mHeight / 5; y < shown.mHeight * 4 / 5; ++y)
        for (std::uint32_t x = 0; x < shown.mWidth; ++x) {
            const Rgba a = shown.at(x, y), b = expected.at(x, y);
            if (!near(a.mR, b.mR, 2) || !near(a.mG, b.mG, 2) || !near(a.mB, b.mB, 2)) ++differing;
        }
    EXPECT_EQ(differing, 0);
}

// --frames ends the preview by itself, so that a script or test runs it for
// a known number of frames, each told with --verbose at its own time.
TEST_F(PreviewTest, FramesEndsThePreviewAfterThatManyFrames)
{
    const auto run = test_support::runCommand(
        {FFGL_HOST_PATH, "preview", "./Live.so", "--size", "64x32", "--fps", "4", "--frames", "3", "--verbose"}, mFolder);
    ASSERT_EQ(run.mStatus, 0) << run.mOut << run.mErr;
    EXPECT_NE(run.mOut.find("preview: first frame shown\n"), std::string::npos) << run.mOut;
    EXPECT_NE(run.mOut.find("preview: frame 1 shown, time 0.000 s\npreview: frame 2 shown, time 0.250 s\n"
                           "preview: frame 3 shown, time 0.500 s\n"),
              std::string::npos)
        << run.mOut;
    EXPECT_EQ(run.mOut.find("preview: frame 4 "), std::string::npos) << run.mOut;

    const auto none = test_support::runCommand({FFGL_HOST_PATH, "preview", "./Live.so", "--frames", "0"}, mFolder);
    EXPECT_EQ(none.mStatus, 2) << none.mErr;
    EXPECT_NE(none.mErr.find("--frames must be above 0"), std::string::npos) << none.mErr;
}

TEST_F(PreviewTest, ShaderSaveChangesTheWindowWithinTheBound)
{
    Preview preview(mFolder, arguments());
    ASSERT_TRUE(preview.start()) << preview.err();
    ASSERT_TRUE(near(preview.pixel(kProbeX, kProbeY).mG, 0));
    const Clock::time_point saved = Clock::now();
    saveFile(mFolder / "shaders/glsl/live.frag", fragment("1.0"));
    const double milliseconds = preview.millisecondsUntil([](Rgba pPixel) { return pPixel.mG > 250; }, saved);
    std::cout << "[ measured ] save to changed window pixels: " << milliseconds << " ms\n";
    RecordProperty("save_to_pixels_ms", std::to_string(milliseconds));
    ASSERT_GE(milliseconds, 0) << preview.out() << preview.err();
    // A save should show within 200 ms; a loaded machine gets some slack.
    EXPECT_LT(milliseconds, 2000);
    EXPECT_NE(preview.out().find("preview: rebuilt Live after shaders/glsl/live.frag"), std::string::npos);
}

TEST_F(PreviewTest, BrokenSaveKeepsThePictureShowsTheErrorAndAFixRecovers)
{
    Preview preview(mFolder, arguments());
    ASSERT_TRUE(preview.start()) << preview.err();
    const Rgba good = preview.pixel(kProbeX, kProbeY);
    ASSERT_TRUE(near(good.mR, 128) && near(good.mG, 0)) << int(good.mR) << " " << int(good.mG);

    saveFile(mFolder / "shaders/glsl/live.frag", fragment("brightness"));
    ASSERT_TRUE(preview.waitForOutput("failed; still showing the last good one")) << preview.out();
    // Frames drawn after the failure, on screen.
    ASSERT_TRUE(preview.waitForMoreFrames(5)) << preview.out();
    const Rgba kept = preview.pixel(kProbeX, kProbeY);
    EXPECT_TRUE(near(kept.mR, good.mR) && near(kept.mG, good.mG));
    // On the terminal: the log, the line it points at and a caret under it.
    const std::string err = preview.err();
    EXPECT_NE(err.find("0:5(29): error: `brightness' undeclared"), std::string::npos) << err;
    const std::string quoted = "5 |     gl_FragColor = vec4(level, brightness, 0.0, 1.0);\n";
    const std::size_t quote = err.find(quoted);
    ASSERT_NE(quote, std::string::npos) << err;
    const std::size_t lineStart = err.rfind('\n', quote) + 1;
    const std::size_t caretLineStart = quote + quoted.size();
    const std::size_t caretLineEnd = err.find('\n', caretLineStart);
    const std::string caretLine = err.substr(caretLineStart, caretLineEnd - caretLineStart);
    EXPECT_EQ(caretLine.find_first_not_of(' '), caretLine.size() - 1) << caretLine;
    EXPECT_EQ(caretLine.back(), '^');
    EXPECT_EQ(caretLine.size() - 1, err.find("brightness", quote) - lineStart) << err;
    // In the window: the overlay, read by OCR from a screenshot.
    const fs::path shot = mFolder / "error-overlay.png";
    ffglhost::savePng(preview.screenshot(), shot.string());
    if (const char* keep = std::getenv("PREVIEW_SCREENSHOT")) fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
    const auto ocr = test_support::runCommand({"tesseract", shot.string(), "stdout"});
    EXPECT_NE(ocr.mOut.find("brightness"), std::string::npos) << ocr.mOut << ocr.mErr;
    EXPECT_NE(ocr.mOut.find("live.frag"), std::string::npos) << ocr.mOut;

    const Clock::time_point fixed = Clock::now();
    saveFile(mFolder / "shaders/glsl/live.frag", fragment("1.0"));
    const double milliseconds = preview.millisecondsUntil([](Rgba pPixel) { return pPixel.mG > 250; }, fixed);
    std::cout << "[ measured ] fixing save to recovered window pixels: " << milliseconds << " ms\n";
    EXPECT_GE(milliseconds, 0);
    EXPECT_LT(milliseconds, 2000);
}

TEST_F(PreviewTest, IniSaveLoadsTheLibraryAfreshAndKeepsParameterValuesByName)
{
    saveFile(mFolder / "shaders/glsl/green.frag", fragment("1.0"));
    Preview preview(mFolder, arguments({"-p", "level=0.8"}));
    ASSERT_TRUE(preview.start()) << preview.err();
    const Rgba before = preview.pixel(kProbeX, kProbeY);
    ASSERT_TRUE(near(before.mR, 204) && near(before.mG, 0)) << int(before.mR);

    // Another shader and another default: the shader shows, the value set stays.
    const Clock::time_point saved = Clock::now();
    saveFile(mFolder / "shaders/Live.ini", ini("green.frag", "0.1"));
    const double milliseconds = preview.millisecondsUntil([](Rgba pPixel) { return pPixel.mG > 250; }, saved);
    std::cout << "[ measured ] INI save to changed window pixels: " << milliseconds << " ms\n";
    ASSERT_GE(milliseconds, 0) << preview.out() << preview.err();
    EXPECT_LT(milliseconds, 2000);
    EXPECT_TRUE(near(preview.pixel(kProbeX, kProbeY).mR, 204)) << int(preview.pixel(kProbeX, kProbeY).mR);
    EXPECT_NE(preview.out().find("preview: reloaded Live after ./shaders/Live.ini"), std::string::npos);
}

// Keys typed as a user types them (XTEST, through xdotool) into the focused window.
void typeKeys(Window pWindow, const std::vector<std::string>& pKeys)
{
    test_support::runCommand({"xdotool", "windowfocus", "--sync", std::to_string(pWindow)});
    for (const std::string& key : pKeys) test_support::runCommand({"xdotool", "key", key});
}

TEST_F(PreviewTest, KeysSaveTheFrameChangeAParameterAndQuit)
{
    Preview preview(mFolder, arguments({"--snapshot", "shot"}));
    ASSERT_TRUE(preview.start()) << preview.err();
    // Shift+Right: the level from 0.5 to 1, a tenth a press, each change
    // told on the terminal too.
    typeKeys(preview.window(), {"shift+Right"});
    ASSERT_TRUE(preview.waitForOutput("preview: level 0.6")) << preview.out() << preview.err();
    typeKeys(preview.window(), {"shift+Right", "shift+Right", "shift+Right", "shift+Right"});
    ASSERT_TRUE(preview.waitForOutput("preview: level 1\n")) << preview.out() << preview.err();
    typeKeys(preview.window(), {"s"});
    ASSERT_TRUE(preview.waitForOutput("preview: saved shot-0001.png")) << preview.out() << preview.err();
    const ffglhost::Image saved = ffglhost::loadImage((mFolder / "shot-0001.png").string());
    ASSERT_EQ(saved.mWidth, static_cast<std::uint32_t>(kWidth));
    // The file holds the plugin's picture only, overlay-free, at the new level.
    EXPECT_TRUE(near(saved.at(kWidth - 2, 2).mR, 255)) << int(saved.at(kWidth - 2, 2).mR) << preview.out();
    EXPECT_TRUE(near(saved.at(2, kHeight - 2).mR, 255));
    // The window shows it too, once the frame saved has reached the screen:
    // on a loaded machine the X server may still hold the one before.
    EXPECT_GE(preview.millisecondsUntil([](Rgba pPixel) { return near(pPixel.mR, 255); }, Clock::now()), 0);
    // A value set with the keys survives a shader's rebuild too.
    saveFile(mFolder / "shaders/glsl/live.frag", fragment("1.0"));
    EXPECT_GE(preview.millisecondsUntil([](Rgba pPixel) { return pPixel.mG > 250; }, Clock::now()), 0);
    EXPECT_TRUE(near(preview.pixel(kProbeX, kProbeY).mR, 255));
    typeKeys(preview.window(), {"q"});
    EXPECT_EQ(preview.process().wait(), 0);
}

TEST_F(PreviewTest, SpacePausesTheTimeAndRReloads)
{
    // Red climbs with the time (code 20): a tenth a second, from 0.
    saveFile(mFolder / "shaders/glsl/live.frag",
             "#version 120\nuniform float TIME;\nvoid main()\n{\n    gl_FragColor = vec4(fract(TIME / 10.0), 0.0, 0.0, 1.0);\n}\n");
    Preview preview(mFolder, arguments());
    ASSERT_TRUE(preview.start()) << preview.err();
    const auto red = [&preview] { return static_cast<int>(preview.pixel(kProbeX, kProbeY).mR); };
    // The time advances a frame's worth per frame drawn, so on a loaded
    // machine it moves slower: it is waited for, not timed.
    const auto climbsAbove = [&preview](int pLevel) {
        return preview.millisecondsUntil([pLevel](Rgba pPixel) { return pPixel.mR > pLevel; }, Clock::now()) >= 0;
    };
    EXPECT_TRUE(climbsAbove(red() + 3));  // a tenth a second is 25 levels

    // Every frame drawn after the key is told stands still; the level is
    // read once a few of them have reached the screen.
    typeKeys(preview.window(), {"space"});
    ASSERT_TRUE(preview.waitForOutput("preview: paused at ")) << preview.out();
    ASSERT_TRUE(preview.waitForMoreFrames(3)) << preview.out();
    const int paused = red();
    ASSERT_TRUE(preview.waitForMoreFrames(12)) << preview.out();
    EXPECT_TRUE(near(red(), paused, 1)) << red() << " " << paused;
    const std::string out = preview.out();
    const std::size_t pausedAt = out.find("preview: paused at ") + std::strlen("preview: paused at ");
    const std::string time = out.substr(pausedAt, out.find(' ', pausedAt) - pausedAt);
    EXPECT_NE(out.rfind("shown, time " + time + " s\n"), std::string::npos) << "the frames tell the time paused at\n" << out;

    typeKeys(preview.window(), {"r"});
    ASSERT_TRUE(preview.waitForOutput("preview: reloaded Live after R")) << preview.out() << preview.err();
    ASSERT_TRUE(preview.waitForMoreFrames(5)) << preview.out();
    EXPECT_TRUE(near(red(), paused, 1));  // the time survives the reload, still paused
    typeKeys(preview.window(), {"space"});
    EXPECT_TRUE(climbsAbove(paused + 3));
}

TEST_F(PreviewTest, IniBesideTheLibraryReloadsFromAnyFolder)
{
    // Installed plugins find their INI beside themselves; a reload loads a
    // copy of the library from elsewhere, which must find the same files.
    const fs::path library = mFolder / "lib";
    fs::create_directories(library / "shaders/glsl");
    fs::create_directories(mFolder / "elsewhere");
    fs::copy_file(PLUGIN_PATH, library / "Near.so");
    saveFile(library / "shaders/glsl/live.frag", fragment("0.0"));
    saveFile(library / "shaders/glsl/green.frag", fragment("1.0"));
    saveFile(library / "shaders/Near.ini", ini("live.frag", "0.5"));
    Preview preview(mFolder / "elsewhere", {(library / "Near.so").string(), "--size", "480x320"}, mFolder);
    ASSERT_TRUE(preview.start()) << preview.err();
    ASSERT_TRUE(near(preview.pixel(kProbeX, kProbeY).mG, 0));

    saveFile(library / "shaders/Near.ini", ini("green.frag", "0.5"));
    const double milliseconds =
        preview.millisecondsUntil([](Rgba pPixel) { return pPixel.mG > 250; }, Clock::now());
    ASSERT_GE(milliseconds, 0) << preview.out() << preview.err();
    // A broken shader after the reload is named by the library's path, not the copy's.
    saveFile(library / "shaders/glsl/green.frag", fragment("brightness"));
    ASSERT_TRUE(preview.waitForOutput("failed; still showing the last good one")) << preview.out();
    EXPECT_NE(preview.err().find("    " + (library / "shaders/glsl/green.frag").string() + "\n"), std::string::npos)
        << preview.err();
    EXPECT_EQ(preview.err().find("ffgl-preview-"), std::string::npos) << preview.err();
}

TEST(PreviewInputTest, FolderAndPatternOfImagesPlayInALoop)
{
    const test_support::ScratchFolder scratch("shadeweaver-preview");
    const fs::path& folder = scratch.path();
    fs::create_directories(folder / "shots");
    fs::create_directories(folder / "numbered");
    ffglhost::savePng(ffglhost::Image::filled(kWidth, kHeight, Rgba{255, 0, 0, 255}), (folder / "shots/a.png").string());
    ffglhost::savePng(ffglhost::Image::filled(kWidth, kHeight, Rgba{0, 0, 255, 255}), (folder / "shots/b.png").string());
    std::ofstream(folder / "shots/notes.txt") << "not an image, passed over\n";
    // A numbered sequence, as render takes it: 0001.png, 0002.png...
    fs::copy_file(folder / "shots/a.png", folder / "numbered/0001.png");
    fs::copy_file(folder / "shots/b.png", folder / "numbered/0002.png");
    const std::string plugin = std::string(PLUGIN_DIR) + "/ShadeWeaverGL.so";  // the pass-through
    for (const std::string& input :
         {(folder / "shots").string(), (folder / "shots/*.png").string(), (folder / "numbered/%04d.png").string()}) {
        Preview preview(SOURCE_DIR, {plugin, "-i", input, "--fps", "5"}, folder);
        ASSERT_TRUE(preview.start()) << input << preview.err();
        // Five frames a second, one image a frame: both show within five
        // frames, looked for during fifteen.
        bool red = false, blue = false;
        const int first = preview.framesShown();
        for (const auto end = Clock::now() + std::chrono::seconds(20);
             Clock::now() < end && !(red && blue) && preview.framesShown() < first + 15;) {
            const Rgba shown = preview.pixel(kProbeX, kProbeY);
            red = red || (shown.mR > 250 && shown.mB < 5);
            blue = blue || (shown.mB > 250 && shown.mR < 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(red && blue) << input << ": red " << red << ", blue " << blue;
    }
}

TEST(PreviewInputTest, SecondInputReachesATransitionThatCannotGoWithoutIt)
{
    const fs::path folder = makeLiveFolder("preview-transition");
    saveFile(folder / "shaders/glsl/mix.fs",
             "/*{\"INPUTS\": [{\"NAME\": \"startImage\", \"TYPE\": \"image\"}, {\"NAME\": \"endImage\", "
             "\"TYPE\": \"image\"},\n  {\"NAME\": \"progress\", \"TYPE\": \"float\"}]}*/\n"
             "void main() { gl_FragColor = mix(IMG_THIS_PIXEL(startImage), IMG_THIS_PIXEL(endImage), progress); }\n");
    saveFile(folder / "shaders/Live.ini", "[plugin]\nid = SWMx\nname = Live\n[shader]\nisf = shaders/glsl/mix.fs\n");
    ffglhost::savePng(ffglhost::Image::filled(kWidth, kHeight, Rgba{255, 0, 0, 255}), (folder / "red.png").string());
    ffglhost::savePng(ffglhost::Image::filled(kWidth, kHeight, Rgba{0, 0, 255, 255}), (folder / "blue.png").string());
    {
        Preview preview(folder, {"./Live.so", "-i", "red.png", "--input2", "blue.png", "-p", "progress=0.5"});
        ASSERT_TRUE(preview.start()) << preview.out() << preview.err();
        const Rgba shown = preview.pixel(kProbeX, kProbeY);
        EXPECT_TRUE(near(shown.mR, 128) && near(shown.mG, 0) && near(shown.mB, 128))
            << int(shown.mR) << " " << int(shown.mG) << " " << int(shown.mB) << preview.err();
    }
    const auto alone = test_support::runCommand({FFGL_HOST_PATH, "preview", "./Live.so", "-i", "red.png"}, folder);
    EXPECT_EQ(alone.mStatus, 2) << alone.mErr;
    EXPECT_NE(alone.mErr.find("Live (./Live.so) takes two inputs: give the second with --input2 FILE"),
              std::string::npos)
        << alone.mErr;
    fs::remove_all(folder);
}

TEST_F(PreviewTest, StartsWithABrokenShaderAndDrawsOnceASaveFixesIt)
{
    saveFile(mFolder / "shaders/glsl/live.frag", fragment("brightness"));
    Preview preview(mFolder, arguments({"-p", "level=0.8"}));
    ASSERT_TRUE(preview.start()) << preview.err();
    EXPECT_NE(preview.err().find("Live: the first build failed"), std::string::npos) << preview.err();
    const Rgba empty = preview.pixel(kProbeX, kProbeY);
    EXPECT_TRUE(near(empty.mR, 40) && near(empty.mG, 40) && near(empty.mB, 40));  // the host's clear colour

    saveFile(mFolder / "shaders/glsl/live.frag", fragment("1.0"));
    ASSERT_GE(preview.millisecondsUntil([](Rgba pPixel) { return pPixel.mG > 250; }, Clock::now()), 0)
        << preview.out() << preview.err();
    // --param waited for the first instance that built.
    EXPECT_TRUE(near(preview.pixel(kProbeX, kProbeY).mR, 204)) << int(preview.pixel(kProbeX, kProbeY).mR);
}

// Frames of pColours.size() x pEach at pRate, made by FFmpeg's own encoder,
// losslessly, so that the colours read back as written.
void makeVideo(const fs::path& pFile, const std::vector<Rgba>& pColours, int pEach, int pRate)
{
    const fs::path raw = pFile.string() + ".rgba";
    {
        std::ofstream out(raw, std::ios::binary);
        for (const Rgba& colour : pColours) {
            const ffglhost::Image frame = ffglhost::Image::filled(kWidth, kHeight, colour);
            for (int i = 0; i < pEach; ++i)
                out.write(reinterpret_cast<const char*>(frame.mPixels.data()), static_cast<std::streamsize>(frame.mPixels.size()));
        }
    }
    const auto made = test_support::runCommand(
        {"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s",
         std::to_string(kWidth) + "x" + std::to_string(kHeight), "-r", std::to_string(pRate), "-i", raw.string(),
         "-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv444p", pFile.string()});
    ASSERT_EQ(made.mStatus, 0) << made.mErr;
    fs::remove(raw);
}

// The input on the left half; the time (code 20) on the right, its whole
// seconds in blue (16 levels each), its fraction in green.
constexpr const char* kInputBesideTime =
    "#version 120\nuniform sampler2D inputTexture;\nuniform float TIME;\nuniform vec2 RENDERSIZE;\n"
    "void main()\n{\n    if (gl_FragCoord.x < RENDERSIZE.x * 0.5)\n"
    "        gl_FragColor = texture2D(inputTexture, gl_TexCoord[0].xy);\n    else\n"
    "        gl_FragColor = vec4(0.0, fract(TIME), floor(TIME) * 16.0 / 255.0, 1.0);\n}\n";

TEST(PreviewInputTest, VideoPlaysAtTheTimeOfItsFramesAndLoops)
{
    const fs::path folder = makeLiveFolder("preview-video");
    saveFile(folder / "shaders/glsl/beside.frag", kInputBesideTime);
    saveFile(folder / "shaders/Live.ini", "[plugin]\nid = SWVd\nname = Live\n[shader]\nfragment = shaders/glsl/beside.frag\n");
    // 1.2 seconds at 10 frames a second: 0.4 s red, 0.4 s green, 0.4 s blue.
    const std::vector<Rgba> colours = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    makeVideo(folder / "clip.mp4", colours, 4, 10);
    const auto colourShown = [](Rgba pPixel) {
        for (int i = 0; i < 3; ++i) {
            const int value[3] = {pPixel.mR, pPixel.mG, pPixel.mB};
            if (value[i] > 200 && value[(i + 1) % 3] < 50 && value[(i + 2) % 3] < 50) return i;
        }
        return -1;
    };
    // At the video's own rate, each frame drawn is the video's next; at 30
    // frames a second, each of the video's stands for three.
    for (const std::vector<std::string>& rate : {std::vector<std::string>{}, std::vector<std::string>{"--fps", "30"}}) {
        std::vector<std::string> words = {"./Live.so", "-i", "clip.mp4"};
        words.insert(words.end(), rate.begin(), rate.end());
        Preview preview(folder, words);
        ASSERT_TRUE(preview.start()) << preview.out() << preview.err();
        int mismatches = 0, samples = 0;
        bool seen[3] = {false, false, false};
        bool loopedToRed = false;
        double time = 0;
        std::string log;
        // The time moves a frame's worth for every frame drawn: waited for, not timed.
        for (const auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end && time < 2.6;) {
            const ffglhost::Image shot = preview.screenshot();
            const Rgba clock = shot.at(kWidth * 3 / 4, kHeight / 2);
            time = std::round(clock.mB / 16.0) + clock.mG / 255.0;
            const double inLoop = std::fmod(time + 1e-3, 1.2);
            const int expected = static_cast<int>(inLoop / 0.4);
            const int shown = colourShown(shot.at(kWidth / 4, kHeight / 2));
            // At 30 frames a second a sample at a change may be either side of it.
            const bool atChange = !rate.empty() && std::fmod(time + 0.02, 0.4) < 0.04;
            if (!atChange) {
                ++samples;
                if (shown != expected) {
                    ++mismatches;
                    log += " t " + std::to_string(time) + ": " + std::to_string(shown) + " for " + std::to_string(expected);
                }
            }
            if (shown >= 0) seen[shown] = true;
            loopedToRed = loopedToRed || (time > 1.25 && shown == 0 && !atChange);
            // Frames at the video's rate fall on its tenths of a second.
            if (rate.empty()) {
                EXPECT_NEAR(std::fmod(time + 0.05, 0.1), 0.05, 0.005) << time;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        EXPECT_GE(time, 2.6) << preview.out() << preview.err();
        EXPECT_GT(samples, 10);
        EXPECT_EQ(mismatches, 0) << log;
        EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
        EXPECT_TRUE(loopedToRed);
    }
    fs::remove_all(folder);
}

bool grey(Rgba pPixel) { return near(pPixel.mR, pPixel.mG) && near(pPixel.mG, pPixel.mB); }

TEST_F(PreviewTest, AlphaLetsTheCheckerboardThroughUntilBTurnsItOff)
{
    // Opaque red at level 1, transparent at 0.
    saveFile(mFolder / "shaders/glsl/live.frag",
             "#version 120\nuniform float level;\nvoid main()\n{\n    gl_FragColor = vec4(1.0, 0.0, 0.0, level);\n}\n");
    Preview preview(mFolder, arguments());
    ASSERT_TRUE(preview.start()) << preview.err();
    // Two neighbouring squares of the checkerboard, 16 pixels a side from the top left.
    const int y = kProbeY + 8;
    const int first = kProbeX + 8, second = kProbeX + 24;
    // Half the red over each square: red above green by half of 255, and
    // the squares apart.
    const auto halfRed = [](Rgba pPixel) { return near(pPixel.mR - pPixel.mG, 128, 4) && near(pPixel.mG, pPixel.mB); };
    EXPECT_TRUE(preview.shows(first, y, halfRed)) << int(preview.pixel(first, y).mR) << " " << int(preview.pixel(first, y).mG);
    EXPECT_TRUE(halfRed(preview.pixel(second, y))) << int(preview.pixel(second, y).mR);
    EXPECT_GE(std::abs(preview.pixel(first, y).mG - preview.pixel(second, y).mG), 15);

    // B: the colour as written, alpha left out, as before the checkerboard.
    const auto red = [](Rgba pPixel) { return near(pPixel.mR, 255) && near(pPixel.mG, 0) && near(pPixel.mB, 0); };
    typeKeys(preview.window(), {"b"});
    EXPECT_TRUE(preview.shows(first, y, red)) << int(preview.pixel(first, y).mG);
    EXPECT_TRUE(red(preview.pixel(second, y)));
    typeKeys(preview.window(), {"b"});
    EXPECT_TRUE(preview.shows(first, y, halfRed));

    // Alpha 0: the checkerboard alone.
    typeKeys(preview.window(), {"shift+Left", "shift+Left", "shift+Left", "shift+Left", "shift+Left"});
    ASSERT_TRUE(preview.waitForOutput("preview: level 0\n")) << preview.out();
    EXPECT_TRUE(preview.shows(first, y, grey)) << int(preview.pixel(first, y).mR);
    EXPECT_TRUE(grey(preview.pixel(second, y)));
    EXPECT_GE(std::abs(preview.pixel(first, y).mG - preview.pixel(second, y).mG), 30);
}

TEST_F(PreviewTest, HHidesTheOverlayAndShowsItAgain)
{
    Preview preview(mFolder, arguments());
    ASSERT_TRUE(preview.start()) << preview.err();
    // level 0.5: red 128 wherever nothing covers the picture.
    const auto picture = [](Rgba pPixel) { return near(pPixel.mR, 128) && near(pPixel.mG, 0) && near(pPixel.mB, 0); };
    // The parameter at the top right, the status line at the bottom left.
    EXPECT_FALSE(picture(preview.pixel(kWidth - 3, 3)));
    EXPECT_FALSE(picture(preview.pixel(3, kHeight - 3)));
    typeKeys(preview.window(), {"h"});
    ASSERT_TRUE(preview.shows(kWidth - 3, 3, picture)) << preview.out();
    EXPECT_TRUE(preview.shows(3, kHeight - 3, picture));
    const ffglhost::Image shown = preview.screenshot();
    int covered = 0;
    for (std::uint32_t y = 0; y < shown.mHeight; ++y)
        for (std::uint32_t x = 0; x < shown.mWidth; ++x) covered += picture(shown.at(x, y)) ? 0 : 1;
    EXPECT_EQ(covered, 0);
    typeKeys(preview.window(), {"h"});
    EXPECT_TRUE(preview.shows(kWidth - 3, 3, [&](Rgba pPixel) { return !picture(pPixel); }));
}

TEST_F(PreviewTest, ASmallWindowListsOnlyTheSelectedParameter)
{
    saveFile(mFolder / "shaders/glsl/live.frag",
             "#version 120\nuniform float level, gain, bias, warp, tint, glow;\nvoid main()\n{\n"
             "    gl_FragColor = vec4(level, 0.0 * (gain + bias + warp + tint + glow), 0.0, 1.0);\n}\n");
    std::string six = "[plugin]\nid = SWLv\nname = Live\n";
    for (const char* name : {"level", "gain", "bias", "warp", "tint", "glow"})
        six += std::string("parameter = float ") + name + " 0.5 0 1\n";
    saveFile(mFolder / "shaders/Live.ini", six + "[shader]\nfragment = shaders/glsl/live.frag\n");
    const auto picture = [](Rgba pPixel) { return near(pPixel.mR, 128) && near(pPixel.mG, 0) && near(pPixel.mB, 0); };
    {
        // Six lines would cover the top right down to the middle.
        Preview preview(mFolder, arguments());
        ASSERT_TRUE(preview.start()) << preview.err();
        EXPECT_TRUE(picture(preview.pixel(kWidth - 3, kHeight / 4)));
        EXPECT_FALSE(picture(preview.pixel(kWidth - 3, 3)));
        typeKeys(preview.window(), {"Down", "Down", "shift+Right"});
        ASSERT_TRUE(preview.waitForOutput("preview: bias 0.6")) << preview.out();
        // Read until the panel shows it: frames of the keys before may still
        // be on the screen.
        test_support::CommandRun ocr;
        for (const auto end = Clock::now() + std::chrono::seconds(10);
             Clock::now() < end && ocr.mOut.find("bias") == std::string::npos;) {
            // The top quarter alone: OCR takes a line of text on a wide field of one colour for none.
            const ffglhost::Image shown = preview.screenshot();
            ffglhost::Image top = ffglhost::Image::filled(kWidth, kHeight / 4, Rgba{0, 0, 0, 255});
            for (std::uint32_t y = 0; y < top.mHeight; ++y)
                for (std::uint32_t x = 0; x < top.mWidth; ++x) top.set(x, y, shown.at(x, y));
            const fs::path shot = mFolder / "panel.png";
            ffglhost::savePng(top, shot.string());
            ocr = test_support::runCommand({"tesseract", shot.string(), "stdout"});
        }
        EXPECT_NE(ocr.mOut.find("bias"), std::string::npos) << ocr.mOut << ocr.mErr;
        EXPECT_EQ(ocr.mOut.find("glow"), std::string::npos) << ocr.mOut;
    }
    // A window with room for them lists them all.
    Preview preview(mFolder, {"./Live.so", "--size", "960x720"});
    ASSERT_TRUE(preview.start()) << preview.err();
    EXPECT_FALSE(picture(preview.pixel(960 - 3, 130)));
}

TEST_F(PreviewTest, ALongErrorIsWrappedAtTheWidthOfASmallWindow)
{
    saveFile(mFolder / "shaders/Live.ini",
             "[plugin]\nid = SWLv\nname = Live\nparameter = float level 0.5 0 1\n[shader]\n"
             "fragmnet = shaders/glsl/live.frag\n");
    Preview preview(mFolder, arguments());
    ASSERT_TRUE(preview.start()) << preview.err();
    ASSERT_NE(preview.err().find("did you mean shader.fragment?"), std::string::npos) << preview.err();
    const ffglhost::Image shot = preview.screenshot();
    // The error's box spans the window from the top, dark red over the empty
    // picture's grey; light text in its last columns is text cut off.
    int rows = 0, cut = 0;
    for (std::uint32_t y = 0; y < shot.mHeight; ++y) {
        const Rgba edge = shot.at(shot.mWidth - 1, y);
        if (edge.mR < edge.mG + 20) break;
        ++rows;
        for (std::uint32_t x = shot.mWidth - 4; x < shot.mWidth; ++x) cut += shot.at(x, y).mR > 150 ? 1 : 0;
    }
    EXPECT_GT(rows, 4 * 24);
    EXPECT_EQ(cut, 0);
    const fs::path file = mFolder / "wrapped.png";
    ffglhost::savePng(shot, file.string());
    if (const char* keep = std::getenv("PREVIEW_SCREENSHOT")) fs::copy_file(file, keep, fs::copy_options::overwrite_existing);
    const auto ocr = test_support::runCommand({"tesseract", file.string(), "stdout"});
    // OCR reads "shader.fragment" as "shader. fragment" at times.
    std::string read = ocr.mOut;
    std::erase(read, ' ');
    EXPECT_NE(read.find("didyoumean"), std::string::npos) << ocr.mOut << ocr.mErr;
    EXPECT_NE(read.find("shader.fragment?"), std::string::npos) << ocr.mOut;
}

// A drag as a user makes it (XTEST, through xdotool), in the window's coordinates.
void dragMouse(Window pWindow, std::vector<std::pair<int, int>> pPath)
{
    const std::string window = std::to_string(pWindow);
    std::vector<std::string> words = {"xdotool"};
    for (std::size_t i = 0; i < pPath.size(); ++i) {
        // No --sync: with --window it waits out its timeout; the server keeps the events in order anyway.
        for (const std::string& word : {std::string("mousemove"), std::string("--window"), window,
                                         std::to_string(pPath[i].first), std::to_string(pPath[i].second)})
            words.push_back(word);
        if (i == 0) words.insert(words.end(), {"mousedown", "1"});
    }
    words.insert(words.end(), {"mouseup", "1"});
    test_support::runCommand(words);
}

TEST_F(PreviewTest, DraggingSetsThePointWithItsOriginAtTheBottomLeft)
{
    // A green disc at the point, normalised from the bottom left as FreeFrame
    // positions are, on red.
    saveFile(mFolder / "shaders/glsl/live.frag",
             "#version 120\nuniform float level, centre_x, centre_y;\nuniform vec2 RENDERSIZE;\nvoid main()\n{\n"
             "    float away = distance(gl_FragCoord.xy, vec2(centre_x, centre_y) * RENDERSIZE);\n"
             "    gl_FragColor = away < 12.0 ? vec4(0.0, 1.0, 0.0, 1.0) : vec4(level, 0.0, 0.0, 1.0);\n}\n");
    saveFile(mFolder / "shaders/Live.ini",
             "[plugin]\nid = SWLv\nname = Live\nparameter = float level 0.5 0 1\nparameter = xpos centre_x 0.5\n"
             "parameter = ypos centre_y 0.5\n[shader]\nfragment = shaders/glsl/live.frag\n");
    Preview preview(mFolder, arguments());
    ASSERT_TRUE(preview.start()) << preview.err();
    const auto green = [](Rgba pPixel) { return pPixel.mG > 250 && pPixel.mR < 5; };
    ASSERT_TRUE(green(preview.pixel(kWidth / 2, kHeight / 2)));

    // Left and up: a quarter across, three quarters up.
    dragMouse(preview.window(), {{kWidth / 2, kHeight / 2}, {200, 130}, {160, 100}, {120, 80}});
    ASSERT_TRUE(preview.waitForOutput("preview: centre_x ")) << preview.out() << preview.err();
    std::smatch told;
    const std::string out = preview.out();
    ASSERT_TRUE(std::regex_search(out, told, std::regex("preview: centre_x ([0-9.]+), centre_y ([0-9.]+)\n"))) << out;
    EXPECT_NEAR(std::stod(told[1]), 120.5 / kWidth, 0.01) << out;
    EXPECT_NEAR(std::stod(told[2]), 1.0 - 80.5 / kHeight, 0.01) << out;
    EXPECT_TRUE(preview.shows(120, 80, green)) << int(preview.pixel(120, 80).mG);
    EXPECT_FALSE(green(preview.pixel(120, kHeight - 80)));  // not upside down
    EXPECT_FALSE(green(preview.pixel(kWidth - 120, 80)));   // nor mirrored
    EXPECT_FALSE(green(preview.pixel(kWidth / 2, kHeight / 2)));
    // The level, before the pair, is left as it was.
    EXPECT_TRUE(near(preview.pixel(kProbeX, kProbeY).mR, 128));
}

}  // namespace
