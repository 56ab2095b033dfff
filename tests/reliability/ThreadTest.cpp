// Hosts must not overlap their calls, and most do not; some call initialise
// from several threads at once, each with a context of its own current. The
// plugin's first build and its loading of entry points take that without a
// race: both threads get FF_SUCCESS, and ThreadSanitizer, which
// scripts/test-sanitizers.sh runs this test under, reports nothing.
#include <barrier>
#include <thread>

#include "ReliabilityFixture.h"
#include "ffglhost/linux/EglContext.h"

namespace reliability_test {
namespace {

constexpr int kRounds = 20;

class ThreadTest : public PipelineTest {};

TEST_F(ThreadTest, TwoThreadsCallingInitialiseAtOnceBothSucceed)
{
    writeFile("shaders/Threads.ini", iniWith({{"fragment", "invert.frag"}}));
    writeFile("invert.frag", kInvertFragment);
    const std::filesystem::path copy = mDir / "Threads.so";
    std::filesystem::copy_file(PLUGIN_PATH, copy);
    // No alert capture: it redirects the process's standard error, which
    // two threads cannot share. There is no alert to capture.
    ffglhost::PluginLibrary plugin(copy.string());

    std::barrier together(2);
    int failures[2] = {0, 0};
    const auto host = [&](int pThread) {
        ffglhost::EglContext context;  // current on this thread only
        for (int round = 0; round < kRounds; ++round) {
            together.arrive_and_wait();
            // The first round is also the first call of all, which builds the plugin.
            if (plugin.call(ffgl::Code::Initialise) != FF_SUCCESS) ++failures[pThread];
        }
        together.arrive_and_wait();
    };
    std::thread first(host, 0);
    std::thread second(host, 1);
    first.join();
    second.join();
    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);

    // Afterwards, one thread at a time, the plugin works as ever.
    mContext->makeCurrent();
    const Word handle = plugin.instantiateGL(ffgl::ViewportStruct{0, 0, 4, 4});
    ASSERT_NE(handle, FF_FAIL);
    EXPECT_EQ(renderOnce(plugin, handle, Image::filled(4, 4, Rgba{10, 20, 30, 255})).at(1, 1),
              (Rgba{245, 235, 225, 255}));
    EXPECT_TRUE(plugin.deinstantiateGL(handle));
}

}  // namespace
}  // namespace reliability_test
