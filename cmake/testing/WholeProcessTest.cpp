/*
 * Runs the selected Google Test cases and turns the outcome into the exit code CTest reads for
 * fail, skip or pass.
 */
#include "WholeProcessTest.h"

#include <gtest/gtest.h>

namespace webview::testing {

int runAllTestsReportingSkips(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (RUN_ALL_TESTS() != 0) return 1;
    return ::testing::UnitTest::GetInstance()->skipped_test_count() > 0 ? kSkippedExitCode : 0;
}

}  // namespace webview::testing
