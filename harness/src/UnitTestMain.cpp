/*
 * Entry point for unit test programs: exit 0 when every test passes, else 1.
 */
#include "harness/TestProgram.h"

int main(int argc, char** argv) { return harness::runAllTests(argc, argv); }
