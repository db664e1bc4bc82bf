/*
 * Test program entry: passes argc and argv to support::runAllTests and exits with its result.
 */
#include "support/TestProgram.h"

int main(int argc, char** argv) { return support::runAllTests(argc, argv); }
