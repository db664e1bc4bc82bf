/*
 * Keeps the benchmark program off the system log, then runs only the benchmarks its command line
 * selects.
 */
#include <benchmark/benchmark.h>

#include "harness/BenchmarkProgram.h"

int main(int argc, char** argv) {
    harness::startBenchmarkProgram();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
