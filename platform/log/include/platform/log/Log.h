#pragma once
// The one global leveled logger of the process. Messages are passed as callables so that a
// line below the admitted severity is never built.
#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace spdlog {
class logger;
namespace sinks {
class sink;
}
}  // namespace spdlog

namespace platform::logging {

enum class Severity { Verbose, Debug, Info, Warn, Error, Assert };

std::string_view toString(Severity severity);

class Logger {
public:
    static Logger& global();

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    const std::string& tag() const { return tag_; }
    Severity minSeverity() const { return minSeverity_; }
    bool isLoggable(Severity severity) const { return severity >= minSeverity_; }

    template <std::invocable F>
    void log(Severity severity, F&& message) {
        if (isLoggable(severity)) write(severity, std::string_view(std::forward<F>(message)()));
    }
    template <std::invocable F> void v(F&& message) { log(Severity::Verbose, std::forward<F>(message)); }
    template <std::invocable F> void d(F&& message) { log(Severity::Debug, std::forward<F>(message)); }
    template <std::invocable F> void i(F&& message) { log(Severity::Info, std::forward<F>(message)); }
    template <std::invocable F> void w(F&& message) { log(Severity::Warn, std::forward<F>(message)); }
    template <std::invocable F> void e(F&& message) { log(Severity::Error, std::forward<F>(message)); }
    template <std::invocable F> void a(F&& message) { log(Severity::Assert, std::forward<F>(message)); }

    // Extra destinations (tests capture lines this way).
    void addSink(std::shared_ptr<spdlog::sinks::sink> sink);
    void removeSink(const std::shared_ptr<spdlog::sinks::sink>& sink);
    // The logger starts out writing to the system log; test programs detach it, so that their lines
    // stay off the machine's log and reach only the sinks their tests add.
    bool writesToSystemLog() const;
    void detachSystemLog();

private:
    Logger();
    void write(Severity severity, std::string_view message);

    std::shared_ptr<spdlog::logger> logger_;
    std::string tag_;
    Severity minSeverity_ = Severity::Verbose;
};

inline Logger& log() { return Logger::global(); }

}  // namespace platform::logging
