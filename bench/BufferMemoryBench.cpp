// The memory of the pass runner's buffers at 3840x2160, against what they
// need (width x height x bytes a pixel x textures) and against the same
// buffers made by bare GL (BareIsfPasses.h).
//
// Each effect (IsfPassEffects.h) sizes its one buffer by a switch: a few
// pixels a side, or the full size. Its frames are drawn at a few pixels
// first, so that llvmpipe has built the code of every draw and the host's
// pass at full size has done its first-time work; then the switch goes to
// the full size and two frames are drawn, the first of which makes the
// buffer's textures anew and clears them (the bare side makes its passes
// anew at that size). The growth over those two frames is the measure:
//   allocated_bytes  what the C library has handed out, mallinfo2's
//                    uordblks + hblkhd: llvmpipe allocates a texture's
//                    pixels with malloc;
//   resident_bytes   the process's resident pages, /proc/self/statm: the
//                    clear writes every pixel.
// The few-pixel buffers that the growth replaces hold under 3 KB. A third
// frame at full size shows what a frame costs once the buffers exist
// (steady_*). Both sides grow by some 1.2 MB more than their buffers when
// a frame first draws a second pass at full size: llvmpipe's, not theirs.
//
// Its own executable, and scripts/bench.sh runs each benchmark in a process
// of its own: once a persistent buffer's two textures, cleared when made
// and sampled since, are deleted, llvmpipe (Mesa 22.3) keeps one of them
// allocated until later frames draw into textures of that size again,
// whether the plugin deleted them or bare GL did, so a process that had
// such buffers before would measure their release too.
#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "BareGL.h"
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

constexpr std::uint32_t kWidth = 3840;
constexpr std::uint32_t kHeight = 2160;
constexpr int kWarmUpFrames = 3;

struct MemoryUse {
    double mAllocated;
    double mResident;
};

MemoryUse memoryUse()
{
    const struct mallinfo2 info = mallinfo2();
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return {static_cast<double>(info.uordblks + info.hblkhd),
            static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE))};
}

// glibc serves a block above its threshold (128 KiB at first) with a
// mapping of its own, unmapped when freed, but raises the threshold to the
// size of any such block freed; blocks under it come from the heap, whose
// freed pages stay resident. Held at its first value, every texture is a
// mapping of its own, and the resident growth is the pages it writes.
void holdMappingThreshold()
{
    if (mallopt(M_MMAP_THRESHOLD, 128 * 1024) != 1)
        throw HostError(ErrorKind::Usage, "mallopt(M_MMAP_THRESHOLD) failed");
}

double neededBytes(BufferKind pKind)
{
    const double pixels =
        pKind == BufferKind::HalfSize8Bit ? (kWidth / 2.0) * (kHeight / 2.0) : double{kWidth} * kHeight;
    const double bytes = pKind == BufferKind::PersistentFloat ? 16.0 : 4.0;
    const double textures = pKind == BufferKind::HalfSize8Bit ? 1.0 : 2.0;
    return pixels * bytes * textures;
}

enum class Side { Plugin, Bare };

void bufferMemory(benchmark::State& pState, BufferKind pKind, Side pSide)
{
    reportingFailures(pState, [&] {
        holdMappingThreshold();
        BenchEnvironment& environment = BenchEnvironment::current();
        const ffglhost::GLFunctions& gl = environment.context().gl();
        const std::string effect = writeBufferEffect(pKind);
        FrameTarget target(environment.context(), kWidth, kHeight);

        // One side's frames at a few pixels (pFull false) or the full size.
        std::function<void(bool)> frameAt;
        std::optional<ScopedInstance> instance;
        std::optional<EffectSources> sources;
        std::optional<BareProgram> program;
        std::optional<BareIsfPasses> passes;
        bool full = false;
        bool drawn = true;
        if (pSide == Side::Plugin) {
            ffglhost::PluginLibrary& plugin = environment.scratchPlugin(effect);
            instance.emplace(plugin, kWidth, kHeight);
            if (plugin.getNumParameters() != 1)
                throw HostError(ErrorKind::Usage, effect + " should have one parameter, its size switch");
            frameAt = [&, &plugin = plugin](bool pFull) {
                drawn = plugin.setParameter(instance->handle(), 0, pFull ? 1.0f : 0.0f) && drawn;
                drawn = plugin.processOpenGL(instance->handle(), target.mFrame) && drawn;
                glFinish();
            };
        } else {
            sources.emplace(readEffectSources(effect));
            program.emplace(gl, *sources);
            frameAt = [&](bool pFull) {
                if (!passes || pFull != full) {
                    passes.reset();
                    passes.emplace(gl, program->name(), *sources->mIsf, target.mRecord, target.mRenderer.framebuffer(),
                                   kWidth, kHeight, std::map<std::string, double>{{"full", pFull ? 1.0 : 0.0}});
                    full = pFull;
                }
                passes->drawFrame();
                glFinish();
            };
        }

        for (int i = 0; i < kWarmUpFrames; ++i) frameAt(false);
        const MemoryUse before = memoryUse();
        frameAt(true);
        frameAt(true);
        const MemoryUse after = memoryUse();
        frameAt(true);
        const MemoryUse steady = memoryUse();
        for (auto _ : pState) {
        }
        if (!drawn) throw HostError(ErrorKind::PluginFailed, effect + ".so answered FF_FAIL to code 8 or 17");
        pState.counters["needed_bytes"] = neededBytes(pKind);
        pState.counters["allocated_bytes"] = after.mAllocated - before.mAllocated;
        pState.counters["resident_bytes"] = after.mResident - before.mResident;
        pState.counters["steady_allocated_bytes"] = steady.mAllocated - after.mAllocated;
        pState.counters["steady_resident_bytes"] = steady.mResident - after.mResident;
    });
}

bool registerMemoryBenchmarks()
{
    for (const auto& [name, kind] : {std::pair{"isf/buffer-memory/persistent-8-bit", BufferKind::Persistent8Bit},
                                     std::pair{"isf/buffer-memory/persistent-float", BufferKind::PersistentFloat},
                                     std::pair{"isf/buffer-memory/half-size-8-bit", BufferKind::HalfSize8Bit}})
        for (const Side side : {Side::Plugin, Side::Bare})
            benchmark::RegisterBenchmark((std::string(name) + (side == Side::Plugin ? "/plugin" : "/bare")).c_str(),
                                         bufferMemory, kind, side)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    return true;
}

[[maybe_unused]] const bool kRegistered = registerMemoryBenchmarks();

}  // namespace
}  // namespace shadeweaver_bench
