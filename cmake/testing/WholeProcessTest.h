#pragma once
// A program of many test cases run as one CTest test says "skipped" by its exit code, so that a
// case that could not run is never counted as passed.
namespace webview::testing {

// The exit code CTest reads as "skipped" (SKIP_RETURN_CODE), set where the tests are declared.
inline constexpr int kSkippedExitCode = WEBVIEW_SKIPPED_EXIT_CODE;

// Runs every selected test case: 1 when one failed, kSkippedExitCode when none failed but one was
// skipped, else 0.
int runAllTestsReportingSkips(int argc, char** argv);

}  // namespace webview::testing
