/*
 * Checks the global logger. There is one logger, with an empty tag, and it admits every severity.
 * A separate probe program's lines reach a system log listener at the matching syslog priorities,
 * with the probe's name and pid. Each severity's message reaches a CapturedLog. A capture made
 * later is not given lines logged before it existed. The system-log test points the probe's
 * /dev/log at a socket in a temporary folder, and it skips when that cannot be arranged.
 */
#include <gtest/gtest.h>
#include <syslog.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "harness/PrivateNamespaces.h"
#include "harness/Subprocess.h"
#include "harness/SyslogListener.h"
#include "platform/log/Log.h"
#include "platform/log/testing/CapturedLog.h"
#include "support/Certificate.h"

namespace {

using namespace std::chrono_literals;
using platform::logging::Logger;
using platform::logging::Severity;
using platform::logging::testing::CapturedLog;
using platform::logging::testing::LogLine;

TEST(Logger, IsOneGlobalLoggerWithEmptyTagAdmittingEverySeverity) {
    EXPECT_EQ(&Logger::global(), &platform::logging::log());
    EXPECT_EQ(Logger::global().tag(), "");
    EXPECT_EQ(Logger::global().minSeverity(), Severity::Verbose);
}

// A program's logger as it starts out (test programs detach the system log), watched where /dev/log
// is a listener of this test's own.
TEST(Logger, WritesEverySeverityToTheSystemLogUnderTheProgramsName) {
    support::TemporaryFolder folder("log-test");
    const auto socketPath = (folder.path() / "log").string();
    harness::SyslogListener systemLog(socketPath);
    std::string whyNot;
    // An empty command means no private system log could be set up, and whyNot holds the reason
    // for the skip.
    const auto command = harness::withPrivateSystemLog(socketPath, {SYSTEM_LOG_PROBE}, whyNot);
    if (command.empty()) GTEST_SKIP() << whyNot;

    harness::Subprocess probe({.argv = command});
    ASSERT_EQ(probe.waitForExit(30s), 0);
    // The probe logs "assert" last, so once it arrives the listener holds the full run.
    systemLog.waitFor([](const harness::SyslogRecord& record) { return record.message == "assert"; }, 10s);
    std::vector<std::pair<int, std::string>> received;
    for (const auto& record : systemLog.records()) {
        received.emplace_back(record.severity, record.message);
        // The ident is the program's name, since the global logger's tag is empty.
        EXPECT_EQ(record.ident, "platform_log_probe") << record.message;
        EXPECT_GT(record.pid, 0) << record.message;
    }
    // Syslog has no verbose level, so Verbose and Debug both arrive as LOG_DEBUG, and Assert
    // arrives as LOG_CRIT.
    EXPECT_EQ(received, (std::vector<std::pair<int, std::string>>{{LOG_DEBUG, "verbose"},
                                                                  {LOG_DEBUG, "debug"},
                                                                  {LOG_INFO, "info"},
                                                                  {LOG_WARNING, "warn"},
                                                                  {LOG_ERR, "error"},
                                                                  {LOG_CRIT, "assert"}}));
}

TEST(Logger, EverySeverityReachesTheSinksWithItsMessage) {
    CapturedLog captured;
    auto& log = Logger::global();
    log.v([] { return "verbose"; });
    log.d([] { return "debug"; });
    // A message built at run time arrives whole, as "info built".
    log.i([] { return std::string("info ") + "built"; });
    log.w([] { return "warn"; });
    log.e([] { return "error"; });
    log.a([] { return "assert"; });
    EXPECT_EQ(captured.lines(), (std::vector<LogLine>{{Severity::Verbose, "verbose"},
                                                      {Severity::Debug, "debug"},
                                                      {Severity::Info, "info built"},
                                                      {Severity::Warn, "warn"},
                                                      {Severity::Error, "error"},
                                                      {Severity::Assert, "assert"}}));
}

TEST(Logger, DetachedCaptureSeesNothingMore) {
    std::vector<LogLine> seen;
    {
        CapturedLog captured;
        Logger::global().i([] { return "inside"; });
        seen = captured.lines();
    }
    CapturedLog later;
    Logger::global().i([] { return "outside"; });
    // The first capture saw only "inside", while it was alive.
    ASSERT_EQ(seen.size(), 1u);
    // The new capture gets only what is logged after it was made, so "inside" is not replayed to
    // it.
    EXPECT_EQ(later.messages(), std::vector<std::string>{"outside"});
}

}  // namespace
