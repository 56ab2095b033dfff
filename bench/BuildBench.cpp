// Instance builds: code 18 on every effect of the example pack against
// compiling and linking the same sources directly, in pairs (BenchSupport.h).
// The plugin reads its files afresh for every instance, as it must; the bare
// reference compiles from memory, so the comparison shows that reading too.
// Releasing the instances and programs is not timed.
#include <memory>
#include <vector>

#include "BareGL.h"
#include "BenchEnvironment.h"
#include "BenchSupport.h"

namespace shadeweaver_bench {
namespace {

constexpr std::uint32_t kViewportSize = 640;

void packBuilds(benchmark::State& pState)
{
    reportingFailures(pState, [&] {
        BenchEnvironment& environment = BenchEnvironment::current();
        const ffglhost::GLFunctions& gl = environment.context().gl();
        std::vector<ffglhost::PluginLibrary*> plugins;
        std::vector<EffectSources> pack;
        for (const std::string& effect : environment.packEffects()) {
            plugins.push_back(&environment.packPlugin(effect));
            pack.push_back(readEffectSources(effect));
        }

        timePackBuilds(pState, gl, plugins, pack, kViewportSize);
    });
}

BENCHMARK(packBuilds)->Name("build/pack")->MinTime(0.5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shadeweaver_bench
