/*
 * Records the global logger's lines for tests. A spdlog sink, added on construction and removed on
 * destruction, stores each message with its severity mapped back from spdlog's level.
 */
#include "platform/log/testing/CapturedLog.h"

#include <spdlog/sinks/base_sink.h>

#include <mutex>

namespace platform::logging::testing {

namespace {
// The inverse of Log.cpp's toSpdlog; critical and any other level map to Assert.
Severity fromSpdlog(spdlog::level::level_enum level) {
    switch (level) {
    case spdlog::level::trace: return Severity::Verbose;
    case spdlog::level::debug: return Severity::Debug;
    case spdlog::level::info: return Severity::Info;
    case spdlog::level::warn: return Severity::Warn;
    case spdlog::level::err: return Severity::Error;
    default: return Severity::Assert;
    }
}
}  // namespace

// base_sink takes its std::mutex around each sink_it_ call.
class CapturedLog::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<LogLine> lines;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // msg.payload only views the message during this call, so its text is copied out.
        lines.push_back({fromSpdlog(msg.level), std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}
};

CapturedLog::CapturedLog() : sink_(std::make_shared<Sink>()) { Logger::global().addSink(sink_); }

CapturedLog::~CapturedLog() { Logger::global().removeSink(sink_); }

// Returns a copy of the recorded lines, not a view into the sink.
std::vector<LogLine> CapturedLog::lines() const { return sink_->lines; }

std::vector<std::string> CapturedLog::messages() const {
    std::vector<std::string> out;
    for (const auto& line : sink_->lines) out.push_back(line.message);
    return out;
}

void CapturedLog::clear() { sink_->lines.clear(); }

}  // namespace platform::logging::testing
