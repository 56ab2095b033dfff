// Frames: code 17 on the Invert effect against the same texture binding,
// program selection and quad drawn directly with the same shader, timed in
// pairs (BenchSupport.h). Both end every frame with glFinish, so that a frame
// is the whole drawing and not commands queued for later.
//
// A pair is a block of frames of each side. llvmpipe takes milliseconds for
// the first draw after the fragment shader changed, which a host running one
// effect never sees, so the first frame of every block goes untimed.
//
// The control pairs the bare draw with itself, through a second program of
// the same shader in the plugin's place: its ratio is what the machine's
// noise alone makes of two equal frames.
#include <string>

#include "BareGL.h"
#include "BenchEnvironment.h"
#include "BenchSupport.h"
#include "FrameTarget.h"
#include "ffglhost/HostError.h"

namespace shadeweaver_bench {
namespace {

using ffglhost::ErrorKind;
using ffglhost::HostError;

constexpr const char* kEffect = "Invert";
// Untimed frames first: llvmpipe compiles a program's code for the draw at
// its first use, and each run builds its programs anew.
constexpr int kWarmUpFrames = 3;

enum class FirstSide { Plugin, BareControl };

// Invert, which declares no parameter and reads no built-in uniform, or the
// five parameters' effect, whose bare draw sets the same five uniforms.
enum class Effect { Invert, FiveParameters };

void frames(benchmark::State& pState, std::uint32_t pWidth, std::uint32_t pHeight, int pBlock, FirstSide pSide,
            Effect pEffect)
{
    reportingFailures(pState, [&] {
        BenchEnvironment& environment = BenchEnvironment::current();
        const ffglhost::GLFunctions& gl = environment.context().gl();
        if (pEffect == Effect::FiveParameters) writeParametersEffect();
        const std::string effect = pEffect == Effect::Invert ? kEffect : kParametersEffect;
        ffglhost::PluginLibrary& plugin =
            pEffect == Effect::Invert ? environment.packPlugin(effect) : environment.scratchPlugin(effect);
        const ScopedInstance instance(plugin, pWidth, pHeight);
        const EffectSources sources = readEffectSources(effect);
        const BareProgram program(gl, sources);
        const BareProgram control(gl, sources);
        const std::vector<ffglhost::UniformValue> uniforms =
            pEffect == Effect::Invert ? std::vector<ffglhost::UniformValue>{} : parameterUniforms(gl, program);
        const std::vector<ffglhost::UniformValue> controlUniforms =
            pEffect == Effect::Invert ? std::vector<ffglhost::UniformValue>{} : parameterUniforms(gl, control);
        FrameTarget target(environment.context(), pWidth, pHeight);

        bool drawn = true;
        const auto pluginFrame = [&] {
            if (pSide == FirstSide::Plugin)
                drawn = plugin.processOpenGL(instance.handle(), target.mFrame) && drawn;
            else
                drawBareFrame(gl, control, target.mRecord, controlUniforms);
            glFinish();
        };
        const auto bareFrame = [&] {
            drawBareFrame(gl, program, target.mRecord, uniforms);
            glFinish();
        };
        const auto blockOf = [pBlock](auto& pFrame) {
            pFrame();  // after the other side's shader: untimed
            return millisecondsOf([&] {
                       for (int i = 0; i < pBlock; ++i) pFrame();
                   }) /
                   pBlock;
        };
        for (int i = 0; i < kWarmUpFrames; ++i) {
            pluginFrame();
            bareFrame();
        }
        timeInPairs(
            pState, [&] { return blockOf(pluginFrame); }, [&] { return blockOf(bareFrame); }, [] {});
        if (!drawn) throw HostError(ErrorKind::PluginFailed, effect + ".so answered FF_FAIL to code 17");
    });
}

bool registerFrameBenchmarks()
{
    // Blocks of some tens of milliseconds; half a second of them a run.
    const struct {
        std::uint32_t mWidth;
        std::uint32_t mHeight;
        int mBlock;
    } sizes[] = {{64, 64, 8}, {1920, 1080, 4}};
    for (const auto& size : sizes) {
        const std::string name = "frame/" + std::to_string(size.mWidth) + "x" + std::to_string(size.mHeight);
        for (const FirstSide side : {FirstSide::Plugin, FirstSide::BareControl})
            benchmark::RegisterBenchmark((side == FirstSide::Plugin ? name : name + "/control").c_str(), frames,
                                         size.mWidth, size.mHeight, size.mBlock, side, Effect::Invert)
                ->MinTime(0.5)
                ->UseRealTime()  // most of a frame is spent in llvmpipe's rasteriser threads
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("frame/1920x1080/5-parameters", frames, 1920u, 1080u, 4, FirstSide::Plugin,
                                 Effect::FiveParameters)
        ->MinTime(0.5)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    return true;
}

[[maybe_unused]] const bool kRegistered = registerFrameBenchmarks();

}  // namespace
}  // namespace shadeweaver_bench
