/*
 * Entry point that also signals skipped tests through their own exit code.
 */
#include "harness/TestProgram.h"

int main(int argc, char** argv) { return harness::runAllTestsReportingSkips(argc, argv); }
