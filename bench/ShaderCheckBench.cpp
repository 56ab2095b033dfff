// The shader check's costs. Starting its helper, once per process: the
// plugin's own start (platform::startHelper, then the helper's first byte,
// sent once its context exists) against making an EGL context in this
// process. And a first build of each effect, whose sources the helper has
// never seen, against compiling and linking them from memory: every pair
// appends a new comment to the pack's files first, untimed, so that every
// set is new to the check. (Later builds of sets already checked are
// build/pack.) The same with each instance's first frame, where the helper
// draws with the set before the host may, against the bare programs' first
// draws: llvmpipe makes a program's machine code at its first draw.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "BareGL.h"
#include "BenchEnvironment.h"
#include "BenchSupport.h"
#include "FrameTarget.h"
#include "ffglhost/GLContext.h"
#include "platform/HelperProcess.h"

namespace shadeweaver_bench {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kViewportSize = 640;

void helperStart(benchmark::State& pState)
{
    reportingFailures(pState, [&] {
        BenchEnvironment& environment = BenchEnvironment::current();
        const std::string helper = (fs::path(PLUGIN_DIR) / "shadeweaver-shader-check").string();
        timeInPairs(
            pState,
            [&] {
                return millisecondsOf([&] {
                    platform::HelperProcess process;
                    std::string error;
                    if (!platform::startHelper(helper, {"10"}, std::uint64_t{2048} << 20, process, error))
                        throw ffglhost::HostError(ffglhost::ErrorKind::Usage, "cannot start " + helper + ": " + error);
                    std::uint8_t ready = 0;
                    platform::receiveFromHelper(process, &ready, 1,
                                                std::chrono::steady_clock::now() + std::chrono::seconds(10));
                    platform::stopHelper(process, false);
                    if (ready != 'R')
                        throw ffglhost::HostError(ffglhost::ErrorKind::Context, helper + " made no context");
                });
            },
            [&] {
                const double made = millisecondsOf([] { ffglhost::createContext(ffglhost::ContextKind::Egl); });
                environment.context().makeCurrent();
                return made;
            },
            [] {});
    });
}

// Every GLSL file of the scratch pack, with pSuffix after its text.
class PackFiles {
public:
    PackFiles()
    {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator("shaders/glsl")) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            mOriginals.emplace_back(entry.path(), std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }
    ~PackFiles() { writeWith(""); }

    void writeWith(const std::string& pSuffix) const
    {
        for (const auto& [path, text] : mOriginals) std::ofstream(path, std::ios::binary) << text << pSuffix;
    }

private:
    std::vector<std::pair<fs::path, std::string>> mOriginals;
};

// Builds of every pack effect whose sets are new to the check; with
// pFirstFrames, each instance's first frame (where the check draws with the
// set first) is timed with its build.
void timeNewPackSets(benchmark::State& pState, bool pFirstFrames)
{
    reportingFailures(pState, [&] {
        BenchEnvironment& environment = BenchEnvironment::current();
        const ffglhost::GLFunctions& gl = environment.context().gl();
        std::vector<ffglhost::PluginLibrary*> plugins;
        for (const std::string& effect : environment.packEffects()) plugins.push_back(&environment.packPlugin(effect));
        // The helper's start is helperStart's: one build first, not timed.
        for (ffglhost::PluginLibrary* plugin : plugins) ScopedInstance(*plugin, kViewportSize, kViewportSize);

        const PackFiles files;
        // Counted across repetitions too: a set checked in an earlier one is
        // remembered for the process's life.
        static int round = 0;
        std::vector<EffectSources> pack;
        auto renew = [&] {
            files.writeWith("// round " + std::to_string(++round) + "\n");
            pack.clear();
            for (const std::string& effect : environment.packEffects()) pack.push_back(readEffectSources(effect));
        };
        renew();
        const FrameTarget target(environment.context(), kViewportSize, kViewportSize);
        timePackBuilds(pState, gl, plugins, pack, kViewportSize, renew, pFirstFrames ? &target.mFrame : nullptr);
    });
}

void firstPackBuilds(benchmark::State& pState) { timeNewPackSets(pState, false); }
void firstPackFrames(benchmark::State& pState) { timeNewPackSets(pState, true); }

BENCHMARK(helperStart)->Name("shader-check/start")->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(firstPackBuilds)->Name("build/pack-first")->MinTime(0.5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(firstPackFrames)->Name("build/pack-first-frame")->MinTime(0.5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shadeweaver_bench
