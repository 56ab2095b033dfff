// platform::alert on Linux without a user: the standard-error block that
// headless hosts parse, when it is chosen, and what it does to SDL.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <optional>
#include <string>

#include "ScopedEnvironment.h"
#include "platform/Alert.h"

namespace {

using alert_test::ScopedEnvironment;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";
// A display name that no X server answers to: SDL is loaded and fails.
constexpr const char* kDeadDisplay = ":31999";

bool sdlIsLoaded()
{
    void* handle = dlopen(kSdlLibrary, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}

std::string alertOnStandardError(const char* pText, const char* pCaption)
{
    CaptureStderr();
    platform::alert(pText, pCaption);
    return GetCapturedStderr();
}

// When a dialog was tried and failed, the block keeps caption and text and
// adds, on a line of its own, the reason SDL gave.
void expectBlockWithReason(const std::string& pBlock)
{
    const std::string start = "==== alert: caption ====\ntext\n(no dialog could be shown: ";
    const std::string end = ")\n==== end alert ====\n";
    ASSERT_GT(pBlock.size(), start.size() + end.size()) << pBlock;
    EXPECT_EQ(pBlock.substr(0, start.size()), start) << pBlock;
    EXPECT_EQ(pBlock.substr(pBlock.size() - end.size()), end) << pBlock;
}

struct BlockCase {
    const char* mText;
    const char* mCaption;
    std::string mBlock;
};

class AlertBlockTest : public testing::TestWithParam<BlockCase> {
protected:
    ScopedEnvironment mEnvironment;
    void SetUp() override { mEnvironment.set("SHADEWEAVERGL_ALERTS", "stderr"); }
};

TEST_P(AlertBlockTest, WritesCaptionAndTextExactlyAsPassed)
{
    EXPECT_EQ(alertOnStandardError(GetParam().mText, GetParam().mCaption), GetParam().mBlock);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, AlertBlockTest,
    testing::Values(
        BlockCase{"./shaders/Glow.ini", "Can't open ini file",
                  "==== alert: Can't open ini file ====\n./shaders/Glow.ini\n==== end alert ====\n"},
        // A shader's information log spans lines and ends in one of its own.
        BlockCase{"0:3(1): error: syntax error\n0:4(2): error: x\n", "shaders/glsl/a.frag",
                  "==== alert: shaders/glsl/a.frag ====\n0:3(1): error: syntax error\n0:4(2): error: x\n"
                  "\n==== end alert ====\n"},
        // Formatting characters and 8-bit bytes are not interpreted.
        BlockCase{"100% %s %n \\n", "50%d caf\xe9", "==== alert: 50%d caf\xe9 ====\n100% %s %n \\n\n==== end alert ====\n"},
        BlockCase{"", "", "==== alert:  ====\n\n==== end alert ====\n"},
        BlockCase{nullptr, nullptr, "==== alert:  ====\n\n==== end alert ====\n"}));

struct RouteCase {
    const char* mTitle;
    std::optional<std::string> mAlerts;   // SHADEWEAVERGL_ALERTS
    std::optional<std::string> mDisplay;  // DISPLAY
    std::optional<std::string> mWayland;  // WAYLAND_DISPLAY
};

// A plain TEST, registered before the ones below that load SDL, which then
// stays loaded: it must run first when the whole file runs in one process.
TEST(AlertRouteTest, WritesTheBlockWithoutLoadingSdlWhenNoDialogIsWanted)
{
    const RouteCase cases[] = {
        {"no display", std::nullopt, std::nullopt, std::nullopt},
        {"empty display names", std::nullopt, "", ""},
        {"stderr over an X display", "stderr", kDeadDisplay, std::nullopt},
        {"stderr over a Wayland display", "stderr", std::nullopt, "wayland-0"},
    };
    ASSERT_FALSE(sdlIsLoaded());
    for (const RouteCase& route : cases) {
        SCOPED_TRACE(route.mTitle);
        ScopedEnvironment environment;
        environment.set("SHADEWEAVERGL_ALERTS", route.mAlerts)
            .set("DISPLAY", route.mDisplay)
            .set("WAYLAND_DISPLAY", route.mWayland);

        EXPECT_EQ(alertOnStandardError("text", "caption"), "==== alert: caption ====\ntext\n==== end alert ====\n");
        EXPECT_FALSE(sdlIsLoaded());
    }
}

TEST(AlertDialogTest, FallsBackToTheBlockWhenTheDialogCannotBeShown)
{
    ScopedEnvironment environment;
    environment.set("SHADEWEAVERGL_ALERTS", std::nullopt)
        .set("DISPLAY", kDeadDisplay)
        .set("WAYLAND_DISPLAY", std::nullopt);

    expectBlockWithReason(alertOnStandardError("text", "caption"));
    EXPECT_TRUE(sdlIsLoaded());  // the dialog was really tried
}

TEST(AlertDialogTest, LeavesTheHostsSdlAsItFoundIt)
{
    // The host has SDL loaded and its event subsystem running.
    void* sdl = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(sdl, nullptr) << dlerror();
    auto init = reinterpret_cast<decltype(&SDL_Init)>(dlsym(sdl, "SDL_Init"));
    auto wasInit = reinterpret_cast<decltype(&SDL_WasInit)>(dlsym(sdl, "SDL_WasInit"));
    auto quit = reinterpret_cast<decltype(&SDL_Quit)>(dlsym(sdl, "SDL_Quit"));
    ASSERT_EQ(init(SDL_INIT_EVENTS), 0);
    const Uint32 before = wasInit(0);

    ScopedEnvironment environment;
    environment.set("SHADEWEAVERGL_ALERTS", std::nullopt)
        .set("DISPLAY", kDeadDisplay)
        .set("WAYLAND_DISPLAY", std::nullopt);
    expectBlockWithReason(alertOnStandardError("text", "caption"));

    EXPECT_EQ(wasInit(0), before);
    EXPECT_TRUE(sdlIsLoaded());
    quit();
    dlclose(sdl);
}

}  // namespace
