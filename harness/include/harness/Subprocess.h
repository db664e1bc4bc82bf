#pragma once
// A child program run in a process group of its own, so that stopping it also stops whatever it
// started (the web engine's helper processes). Stopped and reaped when the object goes.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace harness {

struct SpawnOptions {
    std::vector<std::string> argv = {};
    // Added to, or replacing, the variables of this process.
    std::vector<std::pair<std::string, std::string>> environment = {};
    // Standard output and error go here; empty: inherited.
    std::string outputPath = {};
    // Standard output is read through readOutputLine; errors still go to outputPath.
    bool pipeStandardOutput = false;
};

class Subprocess {
public:
    explicit Subprocess(const SpawnOptions& options);  // throws std::system_error when it cannot start
    Subprocess(Subprocess&& other) noexcept;
    Subprocess& operator=(Subprocess&&) = delete;
    ~Subprocess();

    pid_t pid() const { return pid_; }

    // The exit code (or minus the signal) once the program has ended within `timeout`.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    // The next line of the piped standard output, if one arrives within `timeout`.
    std::optional<std::string> readOutputLine(std::chrono::milliseconds timeout);
    // True once a line equal to `line` arrives on the piped standard output within `timeout`.
    bool waitForOutputLine(const std::string& line, std::chrono::milliseconds timeout);
    // Ends the whole group: a polite signal, then a forced one if it lingers.
    void stop();

private:
    pid_t pid_ = -1;
    int outputPipe_ = -1;
    std::string pending_;
    std::optional<int> exitCode_;
};

}  // namespace harness
