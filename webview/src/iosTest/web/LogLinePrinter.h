#pragma once
// Readable log lines in test failures.
#include <ostream>

#include "platform/log/testing/CapturedLog.h"

namespace platform::logging::testing {

inline void PrintTo(const LogLine& line, std::ostream* out) {
    static constexpr const char* names[] = {"Verbose", "Debug", "Info", "Warn", "Error", "Assert"};
    *out << names[static_cast<int>(line.severity)] << " \"" << line.message << '"';
}

}  // namespace platform::logging::testing
