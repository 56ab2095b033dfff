// A long show: effects created, drawn and released a thousand times, and the
// library loaded and unloaded again and again, leave no OpenGL object and no
// memory behind. Without AddressSanitizer resident memory is measured around
// the cycles; with it, LeakSanitizer checks the heap when the test exits.
#include <iostream>

#include "ReliabilityFixture.h"

namespace reliability_test {
namespace {

constexpr int kWarmUpCycles = 50;  // Mesa's and the allocator's caches fill up first
constexpr int kCycles = 1000;
constexpr int kFramesPerCycle = 3;
constexpr int kLoadCycles = 100;

// Each cycle compiles two shaders and links a program, which allocates
// several hundred kilobytes inside Mesa and the plugin; losing even one
// kilobyte a cycle would pass this bound within the thousand cycles.
constexpr long kResidentGrowthBound = 1024 * 1024;

class LifetimeTest : public InvertingSetTest {
protected:
    void reportGrowth(const char* pWhat, int pCycles, long pBefore, long pAfter)
    {
        RecordProperty(std::string(pWhat) + "_cycles", pCycles);
        RecordProperty(std::string(pWhat) + "_resident_growth_bytes", static_cast<int>(pAfter - pBefore));
        std::cout << pWhat << ": " << pCycles << " cycles, resident memory " << pBefore / 1024 << " KiB before, "
                  << pAfter / 1024 << " KiB after\n";
    }

    const Image mInput = Image::filled(8, 8, Rgba{10, 20, 30, 255});
    const Rgba mInverted{245, 235, 225, 255};
};

TEST_F(LifetimeTest, ThousandInstancesLeaveNoObjectAndNoMemoryBehind)
{
    ffglhost::PluginLibrary& plugin = loadPlugin("Lifetime", mIni);
    ASSERT_TRUE(plugin.initialise());
    ffglhost::InputTexture texture(mInput);
    ffglhost::FrameRenderer renderer(*mContext, 8, 8);
    const GLuint firstName = nextObjectName(*mContext);

    int failedCycles = 0;
    auto runCycles = [&](int pCount) {
        for (int i = 0; i < pCount; ++i) {
            const Word handle = plugin.instantiateGL(renderer.viewport());
            bool drawn = handle != FF_FAIL;
            for (int frame = 0; drawn && frame < kFramesPerCycle; ++frame)
                drawn = renderer.renderFrame(plugin, handle, texture);
            // Read back as a host presents its frames: llvmpipe frees what a
            // deleted program drew with only once the frame has been flushed.
            drawn = drawn && renderer.readPixels().at(4, 4) == mInverted;
            const bool released = handle != FF_FAIL && plugin.deinstantiateGL(handle);
            if (!drawn || !released) ++failedCycles;
        }
    };
    runCycles(kWarmUpCycles);
    const long before = residentBytes();
    runCycles(kCycles);
    const long after = residentBytes();
    reportGrowth("instances", kCycles, before, after);

    EXPECT_EQ(failedCycles, 0);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
    EXPECT_TRUE(renderer.pluginGLErrors().empty());
    EXPECT_EQ(objectsMadeSince(*mContext, mGl, firstName), std::set<GLuint>{});
#ifndef RELIABILITY_UNDER_ASAN
    EXPECT_LT(after - before, kResidentGrowthBound);
#endif
}

TEST_F(LifetimeTest, LoadingAndUnloadingTheLibraryLeavesNothingBehind)
{
    writeFile("shaders/Reloaded.ini", mIni);
    const std::filesystem::path copy = mDir / "Reloaded.so";
    std::filesystem::copy_file(PLUGIN_PATH, copy);
    ffglhost::InputTexture texture(mInput);
    ffglhost::FrameRenderer renderer(*mContext, 8, 8);
    const GLuint firstName = nextObjectName(*mContext);

    // What a host does when the user adds the effect, plays it and takes it
    // away again; each load builds the plugin and reads its INI anew.
    int failedCycles = 0;
    auto runCycles = [&](int pCount) {
        for (int i = 0; i < pCount; ++i) {
            ffglhost::PluginLibrary library(copy.string(), &mAlerts);
            const bool described = library.getInfo() != nullptr && library.getExtendedInfo() != nullptr;
            const bool initialised = library.initialise();
            const Word handle = library.instantiateGL(renderer.viewport());
            const bool drawn = handle != FF_FAIL && renderer.renderFrame(library, handle, texture) &&
                               renderer.readPixels().at(4, 4) == mInverted;
            const bool released = handle != FF_FAIL && library.deinstantiateGL(handle);
            if (!(described && initialised && drawn && released && library.deinitialise())) ++failedCycles;
        }
    };
    runCycles(kWarmUpCycles / 5);
    const long before = residentBytes();
    runCycles(kLoadCycles);
    const long after = residentBytes();
    reportGrowth("loads", kLoadCycles, before, after);

    EXPECT_EQ(failedCycles, 0);
    EXPECT_TRUE(mAlerts.alerts().empty()) << describeAlerts();
    EXPECT_EQ(objectsMadeSince(*mContext, mGl, firstName), std::set<GLuint>{});
#ifndef RELIABILITY_UNDER_ASAN
    EXPECT_LT(after - before, kResidentGrowthBound);
#endif
}

}  // namespace
}  // namespace reliability_test
