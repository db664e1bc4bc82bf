/*
 * Builds the process's single logger on spdlog. It starts with one syslog sink, lets every level
 * through and flushes each line, while tests add or remove sinks on that same logger. Severities
 * map one to one onto spdlog levels. Detaching the system log removes every sink that is a syslog
 * sink by type.
 */
#include "platform/log/Log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/syslog_sink.h>
#include <syslog.h>

#include <algorithm>
#include <vector>

namespace platform::logging {

namespace {

spdlog::level::level_enum toSpdlog(Severity severity) {
    switch (severity) {
    case Severity::Verbose: return spdlog::level::trace;
    case Severity::Debug: return spdlog::level::debug;
    case Severity::Info: return spdlog::level::info;
    case Severity::Warn: return spdlog::level::warn;
    case Severity::Error: return spdlog::level::err;
    case Severity::Assert: return spdlog::level::critical;
    }
    // Reached only for a value outside the enumerators.
    return spdlog::level::info;
}

// Sinks are recognized by their dynamic type, so any syslog_sink_mt counts, including one added
// through addSink.
bool isSystemLog(const std::shared_ptr<spdlog::sinks::sink>& sink) {
    return dynamic_cast<spdlog::sinks::syslog_sink_mt*>(sink.get()) != nullptr;
}

}  // namespace

std::string_view toString(Severity severity) {
    switch (severity) {
    case Severity::Verbose: return "Verbose";
    case Severity::Debug: return "Debug";
    case Severity::Info: return "Info";
    case Severity::Warn: return "Warn";
    case Severity::Error: return "Error";
    case Severity::Assert: return "Assert";
    }
    return "Info";
}

Logger& Logger::global() {
    // A function-local static, built on first use with thread-safe initialization.
    static Logger instance;
    return instance;
}

Logger::Logger() {
    // An empty ident makes syslog name the line after the program, which suits an empty tag. With
    // formatting off the sink hands syslog the bare message.
    auto systemLog =
        std::make_shared<spdlog::sinks::syslog_sink_mt>(tag_, LOG_PID, LOG_USER, /*enable_formatting=*/false);
    logger_ = std::make_shared<spdlog::logger>(tag_, std::move(systemLog));
    // spdlog itself passes every level; filtering happens in isLoggable against minSeverity_
    // before a message is even built.
    logger_->set_level(spdlog::level::trace);
    // Flushing at trace means flushing after every line, so output appears at once.
    logger_->flush_on(spdlog::level::trace);
}

void Logger::addSink(std::shared_ptr<spdlog::sinks::sink> sink) { logger_->sinks().push_back(std::move(sink)); }

void Logger::removeSink(const std::shared_ptr<spdlog::sinks::sink>& sink) {
    auto& sinks = logger_->sinks();
    // Compares shared_ptr identity: every copy of that sink is removed, and a sink never added is
    // a no-op.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

bool Logger::writesToSystemLog() const { return std::ranges::any_of(logger_->sinks(), isSystemLog); }

// Removes every syslog sink and leaves the sinks tests added.
void Logger::detachSystemLog() { std::erase_if(logger_->sinks(), isSystemLog); }

void Logger::write(Severity severity, std::string_view message) { logger_->log(toSpdlog(severity), message); }

}  // namespace platform::logging
