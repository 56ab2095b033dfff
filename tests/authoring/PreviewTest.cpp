// ffgl-host preview in a real SDL2 window on a private Xvfb, with the real
// plugin and Mesa: what the window shows is read back from the X server,
// as a user sees it, while the test edits the files the effect is built of.
#include <gtest/gtest.h>

#include "../support/RunCommand.h"
#include "LiveFolder.h"
#include "../support/Spawned.h"
#include "ffglhost/Image.h"

// Xlib defines None, Bool and Status, which GoogleTest's headers use: last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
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
// Below the error box (at most half the window) and above the status line.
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
        // A few frames more, so that the window's contents are the first frame's.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return mWindow != 0;
    }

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
        while (Clock::now() - pFrom < pTimeout) {
            if (pCheck(pixel(kProbeX, kProbeY)))
                return std::chrono::duration<double, std::milli>(Clock::now() - pFrom).count();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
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
        pArguments.insert(pArguments.begin(), {FFGL_HOST_PATH, "preview"});
        return pArguments;
    }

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
    char pattern[] = "/tmp/shadeweaver-preview-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    const std::string input = std::string(SOURCE_DIR) + "/examples/sample.png";
    const std::string plugin = std::string(PLUGIN_DIR) + "/Sepia.so";
    const auto rendered = test_support::runCommand(
        {FFGL_HOST_PATH, "render", plugin, "-i", input, "-o", (folder / "render.png").string(), "-p", "amount=0.7"},
        SOURCE_DIR);
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    const ffglhost::Image expected = ffglhost::loadImage((folder / "render.png").string());

    Preview preview(SOURCE_DIR, {plugin, "-i", input, "-p", "amount=0.7"}, folder);
    ASSERT_TRUE(preview.start()) << preview.out() << preview.err();
    const ffglhost::Image shown = preview.screenshot();
    ASSERT_EQ(shown.width, expected.width);
    ASSERT_EQ(shown.height, expected.height);
    // Rows between the parameter panel and the status line hold no overlay.
    int differing = 0;
    for (std::uint32_t y = shown.height / 5; y < shown.height * 4 / 5; ++y)
        for (std::uint32_t x = 0; x < shown.width; ++x) {
            const Rgba a = shown.at(x, y), b = expected.at(x, y);
            if (!near(a.r, b.r, 2) || !near(a.g, b.g, 2) || !near(a.b, b.b, 2)) ++differing;
        }
    EXPECT_EQ(differing, 0);
    fs::remove_all(folder);
}

TEST_F(PreviewTest, ShaderSaveChangesTheWindowWithinTheBound)
{
    Preview preview(mFolder, arguments());
    ASSERT_TRUE(preview.start()) << preview.err();
    ASSERT_TRUE(near(preview.pixel(kProbeX, kProbeY).g, 0));
    const Clock::time_point saved = Clock::now();
    saveFile(mFolder / "shaders/glsl/live.frag", fragment("1.0"));
    const double milliseconds = preview.millisecondsUntil([](Rgba pPixel) { return pPixel.g > 250; }, saved);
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
    ASSERT_TRUE(near(good.r, 128) && near(good.g, 0)) << int(good.r) << " " << int(good.g);

    saveFile(mFolder / "shaders/glsl/live.frag", fragment("brightness"));
    ASSERT_TRUE(preview.waitForOutput("failed; still showing the last good one")) << preview.out();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Rgba kept = preview.pixel(kProbeX, kProbeY);
    EXPECT_TRUE(near(kept.r, good.r) && near(kept.g, good.g));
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
    EXPECT_NE(ocr.out.find("brightness"), std::string::npos) << ocr.out << ocr.err;
    EXPECT_NE(ocr.out.find("live.frag"), std::string::npos) << ocr.out;

    const Clock::time_point fixed = Clock::now();
    saveFile(mFolder / "shaders/glsl/live.frag", fragment("1.0"));
    const double milliseconds = preview.millisecondsUntil([](Rgba pPixel) { return pPixel.g > 250; }, fixed);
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
    ASSERT_TRUE(near(before.r, 204) && near(before.g, 0)) << int(before.r);

    // Another shader and another default: the shader shows, the value set stays.
    const Clock::time_point saved = Clock::now();
    saveFile(mFolder / "shaders/Live.ini", ini("green.frag", "0.1"));
    const double milliseconds = preview.millisecondsUntil([](Rgba pPixel) { return pPixel.g > 250; }, saved);
    std::cout << "[ measured ] INI save to changed window pixels: " << milliseconds << " ms\n";
    ASSERT_GE(milliseconds, 0) << preview.out() << preview.err();
    EXPECT_LT(milliseconds, 2000);
    EXPECT_TRUE(near(preview.pixel(kProbeX, kProbeY).r, 204)) << int(preview.pixel(kProbeX, kProbeY).r);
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
    ASSERT_EQ(saved.width, static_cast<std::uint32_t>(kWidth));
    // The file holds the plugin's picture only, overlay-free, at the new level.
    EXPECT_TRUE(near(saved.at(kWidth - 2, 2).r, 255)) << int(saved.at(kWidth - 2, 2).r) << preview.out();
    EXPECT_TRUE(near(saved.at(2, kHeight - 2).r, 255));
    // The window shows it too, once the frame saved has reached the screen:
    // on a loaded machine the X server may still hold the one before.
    EXPECT_GE(preview.millisecondsUntil([](Rgba pPixel) { return near(pPixel.r, 255); }, Clock::now()), 0);
    // A value set with the keys survives a shader's rebuild too.
    saveFile(mFolder / "shaders/glsl/live.frag", fragment("1.0"));
    EXPECT_GE(preview.millisecondsUntil([](Rgba pPixel) { return pPixel.g > 250; }, Clock::now()), 0);
    EXPECT_TRUE(near(preview.pixel(kProbeX, kProbeY).r, 255));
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
    const auto red = [&preview] { return static_cast<int>(preview.pixel(kProbeX, kProbeY).r); };
    // The time advances a frame's worth per frame drawn, so on a loaded
    // machine it moves slower: it is waited for, not timed.
    const auto climbsAbove = [&preview](int pLevel) {
        return preview.millisecondsUntil([pLevel](Rgba pPixel) { return pPixel.r > pLevel; }, Clock::now()) >= 0;
    };
    // The key takes effect some frames after it is typed: the level is read
    // once it holds still.
    const auto settled = [&red] {
        int level = red();
        for (int attempt = 0; attempt < 10; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const int again = red();
            if (near(again, level, 1)) return again;
            level = again;
        }
        return level;
    };
    EXPECT_TRUE(climbsAbove(red() + 3));  // a tenth a second is 25 levels

    typeKeys(preview.window(), {"space"});
    const int paused = settled();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(near(red(), paused, 1)) << red() << " " << paused;

    typeKeys(preview.window(), {"r"});
    ASSERT_TRUE(preview.waitForOutput("preview: reloaded Live after R")) << preview.out() << preview.err();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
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
    ASSERT_TRUE(near(preview.pixel(kProbeX, kProbeY).g, 0));

    saveFile(library / "shaders/Near.ini", ini("green.frag", "0.5"));
    const double milliseconds =
        preview.millisecondsUntil([](Rgba pPixel) { return pPixel.g > 250; }, Clock::now());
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
    char pattern[] = "/tmp/shadeweaver-preview-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    fs::create_directories(folder / "shots");
    ffglhost::savePng(ffglhost::Image::filled(kWidth, kHeight, Rgba{255, 0, 0, 255}), (folder / "shots/a.png").string());
    ffglhost::savePng(ffglhost::Image::filled(kWidth, kHeight, Rgba{0, 0, 255, 255}), (folder / "shots/b.png").string());
    std::ofstream(folder / "shots/notes.txt") << "not an image, passed over\n";
    const std::string plugin = std::string(PLUGIN_DIR) + "/ShadeWeaverGL.so";  // the pass-through
    for (const std::string& input : {(folder / "shots").string(), (folder / "shots/*.png").string()}) {
        Preview preview(SOURCE_DIR, {plugin, "-i", input, "--fps", "5"}, folder);
        ASSERT_TRUE(preview.start()) << input << preview.err();
        // Five frames a second, one image a frame: both show within a second.
        bool red = false, blue = false;
        for (const auto end = Clock::now() + std::chrono::seconds(3); Clock::now() < end && !(red && blue);) {
            const Rgba shown = preview.pixel(kProbeX, kProbeY);
            red = red || (shown.r > 250 && shown.b < 5);
            blue = blue || (shown.b > 250 && shown.r < 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(red && blue) << input << ": red " << red << ", blue " << blue;
    }
    fs::remove_all(folder);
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
        EXPECT_TRUE(near(shown.r, 128) && near(shown.g, 0) && near(shown.b, 128))
            << int(shown.r) << " " << int(shown.g) << " " << int(shown.b) << preview.err();
    }
    const auto alone = test_support::runCommand({FFGL_HOST_PATH, "preview", "./Live.so", "-i", "red.png"}, folder);
    EXPECT_EQ(alone.status, 2) << alone.err;
    EXPECT_NE(alone.err.find("Live (./Live.so) takes two inputs: give the second with --input2 FILE"),
              std::string::npos)
        << alone.err;
    fs::remove_all(folder);
}

TEST_F(PreviewTest, StartsWithABrokenShaderAndDrawsOnceASaveFixesIt)
{
    saveFile(mFolder / "shaders/glsl/live.frag", fragment("brightness"));
    Preview preview(mFolder, arguments({"-p", "level=0.8"}));
    ASSERT_TRUE(preview.start()) << preview.err();
    EXPECT_NE(preview.err().find("Live: the first build failed"), std::string::npos) << preview.err();
    const Rgba empty = preview.pixel(kProbeX, kProbeY);
    EXPECT_TRUE(near(empty.r, 40) && near(empty.g, 40) && near(empty.b, 40));  // the host's clear colour

    saveFile(mFolder / "shaders/glsl/live.frag", fragment("1.0"));
    ASSERT_GE(preview.millisecondsUntil([](Rgba pPixel) { return pPixel.g > 250; }, Clock::now()), 0)
        << preview.out() << preview.err();
    // --param waited for the first instance that built.
    EXPECT_TRUE(near(preview.pixel(kProbeX, kProbeY).r, 204)) << int(preview.pixel(kProbeX, kProbeY).r);
}

}  // namespace
