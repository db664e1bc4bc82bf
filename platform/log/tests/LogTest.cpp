#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/log/testing/CapturedLog.h"

namespace {

using platform::logging::Logger;
using platform::logging::Severity;
using platform::logging::testing::CapturedLog;
using platform::logging::testing::LogLine;

TEST(Logger, IsOneGlobalLoggerWithEmptyTagAdmittingEverySeverity) {
    EXPECT_EQ(&Logger::global(), &platform::logging::log());
    EXPECT_EQ(Logger::global().tag(), "");
    EXPECT_EQ(Logger::global().minSeverity(), Severity::Verbose);
    EXPECT_TRUE(Logger::global().writesToSystemLog());
}

TEST(Logger, EverySeverityReachesTheSinksWithItsMessage) {
    CapturedLog captured;
    auto& log = Logger::global();
    log.v([] { return "verbose"; });
    log.d([] { return "debug"; });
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
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(later.messages(), std::vector<std::string>{"outside"});
}

}  // namespace
