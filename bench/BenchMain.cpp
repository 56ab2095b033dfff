// The benchmarks' main: the process environment and the shared scratch
// directory and context are set up before Google Benchmark runs anything.
#include <benchmark/benchmark.h>

#include <exception>
#include <iostream>

#include "BenchEnvironment.h"

int main(int pArgc, char** pArgv)
{
    shadeweaver_bench::prepareProcessEnvironment();
    benchmark::Initialize(&pArgc, pArgv);
    if (benchmark::ReportUnrecognizedArguments(pArgc, pArgv)) return 2;
    try {
        shadeweaver_bench::BenchEnvironment environment;
        benchmark::AddCustomContext("renderer", environment.context().description());
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& pError) {
        std::cerr << pArgv[0] << ": " << pError.what() << "\n";
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
