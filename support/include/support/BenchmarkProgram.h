#pragma once
// How every benchmark program starts: like a test program (support/TestProgram.h), it keeps its
// lines, and those of the code it measures, off the machine's system log. Google Benchmark programs
// link support_benchmark_main, which starts so and runs the benchmarks the command line chooses; a
// program with a main of its own calls startBenchmarkProgram first.
namespace support {

void startBenchmarkProgram();

}  // namespace support
