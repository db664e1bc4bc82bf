#pragma once
// How every benchmark program starts: like a test program (harness/TestProgram.h), it keeps its
// lines, and those of the code it measures, off the machine's system log. Google Benchmark programs
// link harness_benchmark_main, which starts so and runs the benchmarks the command line chooses; a
// program with a main of its own calls startBenchmarkProgram first.
namespace harness {

void startBenchmarkProgram();

}  // namespace harness
