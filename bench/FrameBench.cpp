// Frames: code 17 on the Invert effect against the same texture binding,
// program selection and quad drawn directly with the same shader, timed in
// pairs (BenchSupport.h). Both end every frame with glFinish, so that a frame
// is the whole drawing and not commands queued for later. The same for the
// five parameters' effect and for an ISF effect, whose bare draws set the
// same uniforms as the plugin; and for an ISF effect of three passes, two
// into buffers at half size, whose bare draw is the same passes done by a
// host that made their framebuffer and textures once (BareIsfPasses.h).
//
// A pair is a block of frames of each side (BenchSupport.h's
// timeFrameBlocks).
//
// The controls pair the bare draw with itself, through a second program of
// the same shader in the plugin's place: their ratios are what the machine's
// noise alone makes of two equal frames.
#include <string>

#include "BareGL.h"
#include "BareIsf.h"
#include "BareIsfPasses.h"
#include "BenchEnvironment.h"
#include "BenchSupport.h"
#include "FrameTarget.h"
#include "IsfPassEffects.h"
#include "ffglhost/HostError.h"

namespace shadeweaver_bench {
namespace {

using ffglhost::ErrorKind;
using ffglhost::HostError;

constexpr const char* kEffect = "Invert";
// A one-pass ISF filter with a long, a colour and a float: six parameters.
constexpr const char* kIsfEffect = "Posterize";
// Untimed frames first (timeFrameBlocks): each run builds its programs anew.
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
        timeFrameBlocks(pState, pBlock, kWarmUpFrames, pluginFrame, bareFrame);
        if (!drawn) throw HostError(ErrorKind::PluginFailed, effect + ".so answered FF_FAIL to code 17");
    });
}

// The ISF effect's frames: code 17 against the same file translated and
// linked here, drawn with the uniforms the plugin sets (BareIsf.h).
void isfFrames(benchmark::State& pState, std::uint32_t pWidth, std::uint32_t pHeight, int pBlock, FirstSide pSide)
{
    reportingFailures(pState, [&] {
        BenchEnvironment& environment = BenchEnvironment::current();
        const ffglhost::GLFunctions& gl = environment.context().gl();
        ffglhost::PluginLibrary& plugin = environment.packPlugin(kIsfEffect);
        const ScopedInstance instance(plugin, pWidth, pHeight);
        const EffectSources sources = readEffectSources(kIsfEffect);
        const BareProgram program(gl, sources);
        const BareProgram control(gl, sources);
        FrameTarget target(environment.context(), pWidth, pHeight);
        const std::vector<IsfUniformValue> uniforms = isfUniforms(gl, program.name(), *sources.mIsf, target.mRecord);
        const std::vector<IsfUniformValue> controlUniforms =
            isfUniforms(gl, control.name(), *sources.mIsf, target.mRecord);

        bool drawn = true;
        const auto pluginFrame = [&] {
            if (pSide == FirstSide::Plugin)
                drawn = plugin.processOpenGL(instance.handle(), target.mFrame) && drawn;
            else
                drawBareIsfFrame(gl, control.name(), target.mRecord, controlUniforms);
            glFinish();
        };
        const auto bareFrame = [&] {
            drawBareIsfFrame(gl, program.name(), target.mRecord, uniforms);
            glFinish();
        };
        timeFrameBlocks(pState, pBlock, kWarmUpFrames, pluginFrame, bareFrame);
        if (!drawn) throw HostError(ErrorKind::PluginFailed, std::string(kIsfEffect) + ".so answered FF_FAIL to code 17");
    });
}

// The three passes' frames: code 17 against the same passes drawn by
// BareIsfPasses, with the same translation linked here. The control's
// bare draw has a program, framebuffer and buffers of its own.
void isfPassFrames(benchmark::State& pState, std::uint32_t pWidth, std::uint32_t pHeight, int pBlock, FirstSide pSide)
{
    reportingFailures(pState, [&] {
        BenchEnvironment& environment = BenchEnvironment::current();
        const ffglhost::GLFunctions& gl = environment.context().gl();
        writeThreePassesEffect();
        ffglhost::PluginLibrary& plugin = environment.scratchPlugin(kThreePassesEffect);
        const ScopedInstance instance(plugin, pWidth, pHeight);
        const EffectSources sources = readEffectSources(kThreePassesEffect);
        const BareProgram program(gl, sources);
        const BareProgram control(gl, sources);
        FrameTarget target(environment.context(), pWidth, pHeight);
        const GLuint host = target.mRenderer.framebuffer();
        BareIsfPasses bare(gl, program.name(), *sources.mIsf, target.mRecord, host, pWidth, pHeight);
        BareIsfPasses bareControl(gl, control.name(), *sources.mIsf, target.mRecord, host, pWidth, pHeight);

        bool drawn = true;
        const auto pluginFrame = [&] {
            if (pSide == FirstSide::Plugin)
                drawn = plugin.processOpenGL(instance.handle(), target.mFrame) && drawn;
            else
                bareControl.drawFrame();
            glFinish();
        };
        const auto bareFrame = [&] {
            bare.drawFrame();
            glFinish();
        };
        timeFrameBlocks(pState, pBlock, kWarmUpFrames, pluginFrame, bareFrame);
        if (!drawn)
            throw HostError(ErrorKind::PluginFailed,
                            std::string(kThreePassesEffect) + ".so answered FF_FAIL to code 17");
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
    for (const FirstSide side : {FirstSide::Plugin, FirstSide::BareControl})
        benchmark::RegisterBenchmark(side == FirstSide::Plugin ? "frame/1920x1080/isf" : "frame/1920x1080/isf/control",
                                     isfFrames, 1920u, 1080u, 4, side)
            ->MinTime(0.5)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    // Its frames take some 20 ms: blocks of two, and a second of them a run,
    // so that a run still holds several pairs.
    for (const FirstSide side : {FirstSide::Plugin, FirstSide::BareControl})
        benchmark::RegisterBenchmark(side == FirstSide::Plugin ? "frame/1920x1080/isf-3-passes"
                                                               : "frame/1920x1080/isf-3-passes/control",
                                     isfPassFrames, 1920u, 1080u, 2, side)
            ->MinTime(1.0)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    return true;
}

[[maybe_unused]] const bool kRegistered = registerFrameBenchmarks();

}  // namespace
}  // namespace shadeweaver_bench
