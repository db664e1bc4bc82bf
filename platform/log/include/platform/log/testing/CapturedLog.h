#pragma once
// Test helper: while alive, records every line the global logger writes, with its severity.
#include <memory>
#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace platform::logging::testing {

struct LogLine {
    Severity severity;
    std::string message;
    bool operator==(const LogLine&) const = default;
};

class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<LogLine> lines() const;
    std::vector<std::string> messages() const;
    void clear();

private:
    class Sink;
    std::shared_ptr<Sink> sink_;
};

}  // namespace platform::logging::testing
