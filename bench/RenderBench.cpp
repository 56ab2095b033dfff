// render's frame pipeline against a bare loop, in the same process and
// context: 300 frames of 1280x720 through Invert to raw RGBA frames that go
// to /dev/null, as `ffgl-host render ... -o - --format rgba >/dev/null` does;
// and the same frames to PNG files with eight image writers against one.
// The pipeline decodes on one thread, draws and reads back through pixel
// buffers on this one and writes on a third; the bare loop does the same
// work in line: upload the frame, draw it with the effect's own shader,
// glReadPixels, write. The pipeline's side is its whole run, threads started
// and joined included.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "BareGL.h"
#include "BenchEnvironment.h"
#include "BenchSupport.h"
#include "ffglhost/EffectChain.h"
#include "ffglhost/FramePipeline.h"
#include "ffglhost/FrameRenderer.h"
#include "ffglhost/HostError.h"
#include "ffglhost/Image.h"
#include "ffglhost/InputPlaylist.h"
#include "ffglhost/InputTexture.h"
#include "ffglhost/MediaInput.h"
#include "ffglhost/MediaOutput.h"

namespace shadeweaver_bench {
namespace {

constexpr const char* kEffect = "Invert";
constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
constexpr std::uint64_t kFrames = 300;

void renderPipeline(benchmark::State& pState)
{
    reportingFailures(pState, [&] {
        BenchEnvironment& environment = BenchEnvironment::current();
        ffglhost::GLContext& context = environment.context();
        ffglhost::PluginLibrary& plugin = environment.packPlugin(kEffect);
        const ScopedInstance instance(plugin, kWidth, kHeight);
        const std::string input = (environment.directory() / "render-input.png").string();
        ffglhost::savePng(ffglhost::makeTestPattern(kWidth, kHeight), input);

        ffglhost::EffectChain chain(context, {ffglhost::ChainLink{&plugin, instance.handle(), kEffect}}, kWidth, kHeight);
        ffglhost::OutputOptions raw;
        raw.mName = "/dev/null";
        raw.mFormat = ffglhost::OutputFormat::Rgba;
        raw.mWidth = kWidth;
        raw.mHeight = kHeight;
        const auto pipelineRun = [&] {
            std::vector<std::unique_ptr<ffglhost::MediaInput>> inputs;
            inputs.push_back(ffglhost::openInput(input));
            ffglhost::InputPlaylist playlist(std::move(inputs), kFrames, ffglhost::FrameRate{30, 1}, false);
            const std::unique_ptr<ffglhost::MediaOutput> output = ffglhost::openOutput(raw);
            return millisecondsOf([&] {
                if (ffglhost::runFramePipeline(context, chain, &playlist, *output, {}) != kFrames)
                    throw ffglhost::HostError(ffglhost::ErrorKind::HostGL, "the pipeline lost frames");
            });
        };

        const BareProgram program(context.gl(), readEffectSources(kEffect));
        ffglhost::FrameRenderer target(context, kWidth, kHeight);
        const ffglhost::Image image = ffglhost::loadImage(input);
        ffglhost::InputTexture texture(image);
        const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const auto bareRun = [&] {
            return millisecondsOf([&] {
                for (std::uint64_t frame = 0; frame < kFrames; ++frame) {
                    texture.upload(image);
                    target.beginFrame();
                    drawBareFrame(context.gl(), program, texture.record());
                    const ffglhost::Image back = target.readPixels();
                    if (::write(sink, back.mPixels.data(), back.mPixels.size()) < 0) break;
                }
            });
        };
        pipelineRun();  // llvmpipe's first draws of each program, untimed
        bareRun();
        timeInPairs(pState, pipelineRun, bareRun, [] {});
        ::close(sink);
    });
}

// The same 300 frames to PNG files, as `ffgl-host render ... -o out.png`
// writes them, with eight image writers against one: how far the writers'
// threads carry the pipeline, whose drawing thread waits for llvmpipe to
// draw each frame before it reads it back. plugin_ms is --threads 8,
// bare_ms --threads 1, and speedup their ratio the other way round (one
// writer's time over eight's).
void renderToPngFiles(benchmark::State& pState)
{
    reportingFailures(pState, [&] {
        BenchEnvironment& environment = BenchEnvironment::current();
        ffglhost::GLContext& context = environment.context();
        ffglhost::PluginLibrary& plugin = environment.packPlugin(kEffect);
        const ScopedInstance instance(plugin, kWidth, kHeight);
        const std::string input = (environment.directory() / "render-input.png").string();
        ffglhost::savePng(ffglhost::makeTestPattern(kWidth, kHeight), input);
        const std::filesystem::path folder = environment.directory() / "render-png";
        std::filesystem::create_directories(folder);

        ffglhost::EffectChain chain(context, {ffglhost::ChainLink{&plugin, instance.handle(), kEffect}}, kWidth, kHeight);
        const auto pipelineRun = [&](unsigned pThreads) {
            ffglhost::OutputOptions png;
            png.mName = (folder / "frame.png").string();
            png.mFormat = ffglhost::OutputFormat::Png;
            png.mWidth = kWidth;
            png.mHeight = kHeight;
            png.mFrames = kFrames;
            png.mThreads = pThreads;
            std::vector<std::unique_ptr<ffglhost::MediaInput>> inputs;
            inputs.push_back(ffglhost::openInput(input));
            ffglhost::InputPlaylist playlist(std::move(inputs), kFrames, ffglhost::FrameRate{30, 1}, false);
            const std::unique_ptr<ffglhost::MediaOutput> output = ffglhost::openOutput(png);
            return millisecondsOf([&] {
                if (ffglhost::runFramePipeline(context, chain, &playlist, *output, {}) != kFrames)
                    throw ffglhost::HostError(ffglhost::ErrorKind::HostGL, "the pipeline lost frames");
            });
        };
        pipelineRun(8);  // llvmpipe's first draws of the program, untimed
        timeInPairs(pState, [&] { return pipelineRun(8); }, [&] { return pipelineRun(1); }, [] {});
        pState.counters["speedup"] = 1.0 / pState.counters["ratio"].value;
        std::filesystem::remove_all(folder);
    });
}

[[maybe_unused]] const bool kRegistered = [] {
    benchmark::RegisterBenchmark("render/raw-1280x720", renderPipeline)
        ->Iterations(2)  // each side of a pair is 300 whole frames, about two seconds
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("render/png-1280x720-threads-8-vs-1", renderToPngFiles)
        ->Iterations(3)  // one writer's side is 300 frames of PNG, a few seconds
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
}  // namespace shadeweaver_bench
