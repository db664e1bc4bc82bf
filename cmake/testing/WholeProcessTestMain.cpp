/*
 * Hands the whole test run and its exit code to runAllTestsReportingSkips.
 */
#include "WholeProcessTest.h"

int main(int argc, char** argv) { return webview::testing::runAllTestsReportingSkips(argc, argv); }
