/*
 * Runs every GoogleTest test with the global logger detached from the system log, and turns the
 * result into a process exit code.
 */
#include "harness/TestProgram.h"

#include <gtest/gtest.h>

#include "platform/log/Log.h"

namespace harness {

int runAllTests(int argc, char** argv) {
    platform::logging::log().detachSystemLog();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS() == 0 ? 0 : 1;
}

int runAllTestsReportingSkips(int argc, char** argv) {
    // A failed run returns 1 even when tests were also skipped.
    if (runAllTests(argc, argv) != 0) return 1;
    return ::testing::UnitTest::GetInstance()->skipped_test_count() > 0 ? kSkippedExitCode : 0;
}

}  // namespace harness
