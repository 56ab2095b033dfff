// Instructions, counted by callgrind: scripts/bench.sh runs these under
// valgrind --tool=callgrind --collect-atstart=no. Each benchmark collects
// exactly the calls it counts, collection switched on before each call and
// off after it, and then dumps them under a label that gives its name and
// its number of iterations; bench/own_instructions.awk sums a dump by the
// object the instructions ran in. Outside valgrind the client requests cost
// a few instructions each and the benchmarks merely time the same calls.
#include <valgrind/callgrind.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BareGL.h"
#include "BareIsf.h"
#include "BareIsfPasses.h"
#include "BenchEnvironment.h"
#include "BenchSupport.h"
#include "FrameTarget.h"
#include "IsfPassEffects.h"

namespace shadeweaver_bench {
namespace {

using ffglhost::ErrorKind;
using ffglhost::HostError;

constexpr const char* kEffect = "Invert";
constexpr const char* kIsfEffect = "Posterize";
constexpr int kInfoCalls = 10000;
constexpr int kPackBuilds = 3;
constexpr std::uint32_t kBuildViewport = 640;
// Calls before counting starts, so that no first-time work is counted: the
// first frames of a process set up more of Mesa than any later one, and
// llvmpipe builds a program's code for the draw at its first use.
constexpr int kWarmUpCalls = 8;

void dumpCollected(const std::string& pName, benchmark::State& pState)
{
    const std::string label = pName + " iterations=" + std::to_string(pState.iterations());
    CALLGRIND_DUMP_STATS_AT(label.c_str());
}

// The effect of a frame benchmark: Invert, which sets no uniform, the five
// parameters' effect, the ISF effect, which sets its six parameters' three
// uniforms and the input image's size and extent, or the ISF effects of the
// pass runner: three passes, two of them into buffers, and the same program
// and images in one pass (IsfPassEffects.h), whose difference is what the
// two buffer passes cost.
enum class FrameEffect { Invert, FiveParameters, Isf, IsfThreePasses, IsfOnePass };

bool drawsPasses(FrameEffect pEffect)
{
    return pEffect == FrameEffect::IsfThreePasses || pEffect == FrameEffect::IsfOnePass;
}

// Its name; the files of those not in the pack are written first.
std::string preparedEffect(FrameEffect pEffect)
{
    switch (pEffect) {
    case FrameEffect::Invert: return kEffect;
    case FrameEffect::FiveParameters: writeParametersEffect(); return kParametersEffect;
    case FrameEffect::Isf: return kIsfEffect;
    case FrameEffect::IsfThreePasses: writeThreePassesEffect(); return kThreePassesEffect;
    case FrameEffect::IsfOnePass: writeOnePassEffect(); return kOnePassEffect;
    }
    return kEffect;
}

ffglhost::PluginLibrary& frameEffect(FrameEffect pEffect)
{
    BenchEnvironment& environment = BenchEnvironment::current();
    const std::string effect = preparedEffect(pEffect);
    return pEffect == FrameEffect::Invert || pEffect == FrameEffect::Isf ? environment.packPlugin(effect)
                                                                         : environment.scratchPlugin(effect);
}

void pluginFrameInstructions(benchmark::State& pState, const std::string& pName, std::uint32_t pWidth,
                             std::uint32_t pHeight, int pWarmUp, FrameEffect pEffect)
{
    reportingFailures(pState, [&] {
        BenchEnvironment& environment = BenchEnvironment::current();
        ffglhost::PluginLibrary& plugin = frameEffect(pEffect);
        const ScopedInstance instance(plugin, pWidth, pHeight);
        FrameTarget frame(environment.context(), pWidth, pHeight);

        bool drawn = true;
        for (int i = 0; i < pWarmUp; ++i) drawn = plugin.processOpenGL(instance.handle(), frame.mFrame) && drawn;
        glFinish();
        for (auto _ : pState) {
            CALLGRIND_TOGGLE_COLLECT;
            drawn = plugin.processOpenGL(instance.handle(), frame.mFrame) && drawn;
            glFinish();
            CALLGRIND_TOGGLE_COLLECT;
        }
        dumpCollected(pName, pState);
        if (!drawn) throw HostError(ErrorKind::PluginFailed, "the effect answered FF_FAIL to code 17");
    });
}

void bareFrameInstructions(benchmark::State& pState, const std::string& pName, std::uint32_t pWidth,
                           std::uint32_t pHeight, int pWarmUp, FrameEffect pEffect)
{
    reportingFailures(pState, [&] {
        BenchEnvironment& environment = BenchEnvironment::current();
        const ffglhost::GLFunctions& gl = environment.context().gl();
        const EffectSources sources = readEffectSources(preparedEffect(pEffect));
        const BareProgram program(gl, sources);
        const std::vector<ffglhost::UniformValue> uniforms = pEffect == FrameEffect::FiveParameters
                                                                 ? parameterUniforms(gl, program)
                                                                 : std::vector<ffglhost::UniformValue>{};
        FrameTarget frame(environment.context(), pWidth, pHeight);
        const std::vector<IsfUniformValue> isfValues = pEffect == FrameEffect::Isf
                                                           ? isfUniforms(gl, program.name(), *sources.mIsf, frame.mRecord)
                                                           : std::vector<IsfUniformValue>{};
        std::optional<BareIsfPasses> passes;
        if (drawsPasses(pEffect))
            passes.emplace(gl, program.name(), *sources.mIsf, frame.mRecord, frame.mRenderer.framebuffer(), pWidth,
                           pHeight);
        const auto draw = [&] {
            if (passes)
                passes->drawFrame();
            else if (pEffect == FrameEffect::Isf)
                drawBareIsfFrame(gl, program.name(), frame.mRecord, isfValues);
            else
                drawBareFrame(gl, program, frame.mRecord, uniforms);
        };

        for (int i = 0; i < pWarmUp; ++i) draw();
        glFinish();
        for (auto _ : pState) {
            CALLGRIND_TOGGLE_COLLECT;
            draw();
            glFinish();
            CALLGRIND_TOGGLE_COLLECT;
        }
        dumpCollected(pName, pState);
    });
}

// Code 18 on every effect of the pack, as in BuildBench.cpp; code 19 is not
// collected.
void pluginBuildInstructions(benchmark::State& pState)
{
    reportingFailures(pState, [&] {
        BenchEnvironment& environment = BenchEnvironment::current();
        std::vector<ffglhost::PluginLibrary*> plugins;
        for (const std::string& effect : environment.packEffects()) plugins.push_back(&environment.packPlugin(effect));
        const auto buildAll = [&](bool pCollect) {
            std::vector<std::unique_ptr<ScopedInstance>> instances;
            instances.reserve(plugins.size());
            for (ffglhost::PluginLibrary* plugin : plugins) {
                if (pCollect) CALLGRIND_TOGGLE_COLLECT;
                instances.push_back(std::make_unique<ScopedInstance>(*plugin, kBuildViewport, kBuildViewport));
                if (pCollect) CALLGRIND_TOGGLE_COLLECT;
            }
        };
        buildAll(false);
        for (auto _ : pState) buildAll(true);
        dumpCollected("instructions/build-pack/plugin", pState);
    });
}

void bareBuildInstructions(benchmark::State& pState)
{
    reportingFailures(pState, [&] {
        BenchEnvironment& environment = BenchEnvironment::current();
        const ffglhost::GLFunctions& gl = environment.context().gl();
        std::vector<EffectSources> pack;
        for (const std::string& effect : environment.packEffects()) pack.push_back(readEffectSources(effect));
        const auto buildAll = [&](bool pCollect) {
            std::vector<std::unique_ptr<BareProgram>> programs;
            programs.reserve(pack.size());
            for (const EffectSources& sources : pack) {
                if (pCollect) CALLGRIND_TOGGLE_COLLECT;
                programs.push_back(std::make_unique<BareProgram>(gl, sources));
                if (pCollect) CALLGRIND_TOGGLE_COLLECT;
            }
        };
        buildAll(false);
        for (auto _ : pState) buildAll(true);
        dumpCollected("instructions/build-pack/bare", pState);
    });
}

// Code 0 on a plugin that is already built: the dispatch and the reply.
void getInfoInstructions(benchmark::State& pState)
{
    reportingFailures(pState, [&] {
        ffglhost::PluginLibrary& plugin = BenchEnvironment::current().packPlugin(kEffect);
        for (int i = 0; i < kWarmUpCalls; ++i) plugin.call(ffgl::Code::GetInfo);
        for (auto _ : pState) {
            CALLGRIND_TOGGLE_COLLECT;
            benchmark::DoNotOptimize(plugin.call(ffgl::Code::GetInfo));
            CALLGRIND_TOGGLE_COLLECT;
        }
        dumpCollected("instructions/get-info/plugin", pState);
    });
}

// Fixed counts, so that a run under valgrind is one pass of known length.
// The large frames show that the plugin's frame asks the same drawing of
// OpenGL as the bare one; there are few of them, since under valgrind each
// takes a good part of a second, and they run after the small ones, which
// have done the process's first-time work.
bool registerInstructionBenchmarks()
{
    const struct {
        std::uint32_t mWidth;
        std::uint32_t mHeight;
        int mFrames;
        int mWarmUp;
        FrameEffect mEffect;
        const char* mSuffix;
    } sizes[] = {{64, 64, 100, kWarmUpCalls, FrameEffect::Invert, ""},
                 {64, 64, 100, kWarmUpCalls, FrameEffect::FiveParameters, "-5-parameters"},
                 {64, 64, 100, kWarmUpCalls, FrameEffect::Isf, "-isf"},
                 {64, 64, 100, kWarmUpCalls, FrameEffect::IsfThreePasses, "-isf-3-passes"},
                 {64, 64, 100, kWarmUpCalls, FrameEffect::IsfOnePass, "-isf-1-pass"},
                 {1920, 1080, 3, 2, FrameEffect::Invert, ""}};
    for (const auto& size : sizes) {
        const std::string name = "instructions/frame-" + std::to_string(size.mWidth) + "x" +
                                 std::to_string(size.mHeight) + size.mSuffix;
        benchmark::RegisterBenchmark((name + "/plugin").c_str(), pluginFrameInstructions, name + "/plugin",
                                     size.mWidth, size.mHeight, size.mWarmUp, size.mEffect)
            ->Iterations(size.mFrames)
            ->UseRealTime();
        benchmark::RegisterBenchmark((name + "/bare").c_str(), bareFrameInstructions, name + "/bare", size.mWidth,
                                     size.mHeight, size.mWarmUp, size.mEffect)
            ->Iterations(size.mFrames)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("instructions/build-pack/plugin", pluginBuildInstructions)->Iterations(kPackBuilds);
    benchmark::RegisterBenchmark("instructions/build-pack/bare", bareBuildInstructions)->Iterations(kPackBuilds);
    benchmark::RegisterBenchmark("instructions/get-info/plugin", getInfoInstructions)->Iterations(kInfoCalls);
    return true;
}

[[maybe_unused]] const bool kRegistered = registerInstructionBenchmarks();

}  // namespace
}  // namespace shadeweaver_bench
