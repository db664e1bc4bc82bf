/*
 * Starts the program the way every benchmark program starts, then runs the benchmarks its command
 * line selects and rejects unknown arguments.
 */
#include <benchmark/benchmark.h>

#include "support/BenchmarkProgram.h"

int main(int argc, char** argv) {
    support::startBenchmarkProgram();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
