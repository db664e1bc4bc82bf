#pragma once
// How every test program runs its cases. Its lines stay off the machine's system log (a test that
// checks lines captures them itself), and a program of many cases run as one CTest test says
// "skipped" by its exit code, so that a case that could not run is never counted as passed.
namespace harness {

// The exit code CTest reads as "skipped" (SKIP_RETURN_CODE), set where the tests are declared.
inline constexpr int kSkippedExitCode = WEBVIEW_SKIPPED_EXIT_CODE;

// Runs every selected test case: 1 when one failed, else 0.
int runAllTests(int argc, char** argv);

// As runAllTests, but kSkippedExitCode when none failed and one was skipped.
int runAllTestsReportingSkips(int argc, char** argv);

}  // namespace harness
