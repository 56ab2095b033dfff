// Helpers that the benchmark files share.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>
#include <vector>

#include "ffglhost/HostError.h"
#include "ffglhost/PluginLibrary.h"

namespace shadeweaver_bench {

inline double median(std::vector<double> pValues)
{
    if (pValues.empty()) return 0.0;
    const auto middle = pValues.begin() + static_cast<std::ptrdiff_t>(pValues.size() / 2);
    std::nth_element(pValues.begin(), middle, pValues.end());
    return *middle;
}

// Runs pBody; a failure (a plugin that answers FF_FAIL, a shader that does
// not compile, a missing file) skips this benchmark with its message rather
// than ending the whole run.
template <class TBody>
void reportingFailures(benchmark::State& pState, TBody pBody)
{
    try {
        pBody();
    } catch (const std::exception& pError) {
        pState.SkipWithError(pError.what());
    }
}

// Wall-clock milliseconds that pCall takes.
template <class TCall>
double millisecondsOf(TCall&& pCall)
{
    const auto start = std::chrono::steady_clock::now();
    pCall();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The plugin's and the bare reference's times of every pair of a run,
// published as three counters: the median time of each side in milliseconds
// (plugin_ms, bare_ms) and the median of the pairs' ratios (ratio, plugin
// over bare). Timing the two sides in pairs, right after one another, lets
// both meet the same load on a busy machine, which separate benchmarks
// seconds apart do not.
class PairedTimes {
public:
    explicit PairedTimes(const benchmark::State& pState)
    {
        mPlugin.reserve(pState.max_iterations);
        mBare.reserve(pState.max_iterations);
        mRatios.reserve(pState.max_iterations);
    }

    void add(double pPluginMs, double pBareMs)
    {
        mPlugin.push_back(pPluginMs);
        mBare.push_back(pBareMs);
        mRatios.push_back(pPluginMs / pBareMs);
    }

    void publish(benchmark::State& pState) const
    {
        pState.counters["plugin_ms"] = median(mPlugin);
        pState.counters["bare_ms"] = median(mBare);
        pState.counters["ratio"] = median(mRatios);
    }

private:
    std::vector<double> mPlugin;
    std::vector<double> mBare;
    std::vector<double> mRatios;
};

// One pair per iteration: pPlugin and pBare run once each, the order swapped
// every iteration, and each returns the milliseconds it measured; then pTidy
// runs, untimed.
template <class TPlugin, class TBare, class TTidy>
void timeInPairs(benchmark::State& pState, TPlugin pPlugin, TBare pBare, TTidy pTidy)
{
    PairedTimes times(pState);
    bool pluginFirst = true;
    for (auto _ : pState) {
        double pluginMs, bareMs;
        if (pluginFirst) {
            pluginMs = pPlugin();
            bareMs = pBare();
        } else {
            bareMs = pBare();
            pluginMs = pPlugin();
        }
        pluginFirst = !pluginFirst;
        times.add(pluginMs, bareMs);
        pTidy();
    }
    times.publish(pState);
}

// Frames timed in pairs (timeInPairs), each call of pPluginFrame and
// pBareFrame one whole frame, glFinish included: pWarmUp frames of each side
// first, untimed, since llvmpipe builds a program's code for the draw at its
// first use; then one block of pBlock frames of each side a pair, whose first
// frame goes untimed too, as llvmpipe takes milliseconds for the first draw
// after the fragment shader changed, which a host running one effect never
// sees. The times published are a frame's.
template <class TPlugin, class TBare>
void timeFrameBlocks(benchmark::State& pState, int pBlock, int pWarmUp, TPlugin pPluginFrame, TBare pBareFrame)
{
    const auto blockOf = [pBlock](auto& pFrame) {
        pFrame();
        return millisecondsOf([&] {
                   for (int i = 0; i < pBlock; ++i) pFrame();
               }) /
               pBlock;
    };
    for (int i = 0; i < pWarmUp; ++i) {
        pPluginFrame();
        pBareFrame();
    }
    timeInPairs(
        pState, [&] { return blockOf(pPluginFrame); }, [&] { return blockOf(pBareFrame); }, [] {});
}

// An instance of a loaded plugin for the object's lifetime: code 18 with a
// viewport of pWidth x pHeight, code 19 at the end. Needs the context current.
class ScopedInstance {
public:
    ScopedInstance(ffglhost::PluginLibrary& pPlugin, std::uint32_t pWidth, std::uint32_t pHeight)
        : mPlugin(pPlugin), mHandle(pPlugin.instantiateGL(ffgl::ViewportStruct{0, 0, pWidth, pHeight}))
    {
        if (mHandle == ffgl::FF_FAIL)
            throw ffglhost::HostError(ffglhost::ErrorKind::PluginFailed,
                                      mPlugin.fileName() + " answered FF_FAIL to instantiate GL (code 18): see "
                                                           "its alerts above");
    }
    ~ScopedInstance() { mPlugin.deinstantiateGL(mHandle); }

    ScopedInstance(const ScopedInstance&) = delete;
    ScopedInstance& operator=(const ScopedInstance&) = delete;

    ffgl::Word handle() const { return mHandle; }

private:
    ffglhost::PluginLibrary& mPlugin;
    ffgl::Word mHandle;
};

}  // namespace shadeweaver_bench
