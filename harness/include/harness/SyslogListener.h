#pragma once
// Stands in for the system log daemon: receives what programs send to a syslog socket, so a test
// can read the lines a program logged and at which priority. Like a daemon it reads all the time
// and passes over any datagram that is not a syslog line.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace harness {

struct SyslogRecord {
    int severity = -1;  // LOG_INFO and friends
    std::string ident;
    pid_t pid = 0;
    std::string message;
    std::chrono::steady_clock::time_point received;
};

// Parses one datagram as the C library's syslog() writes it: "<PRI>Mmm dd hh:mm:ss ident[pid]: text"
// (the "[pid]" may be missing). Anything else, whatever its bytes, gives none.
std::optional<SyslogRecord> parseSyslogDatagram(std::string_view datagram);

class SyslogListener {
public:
    // Binds a new socket at `socketPath`, removed again at the end; throws std::system_error.
    explicit SyslogListener(std::string socketPath);
    SyslogListener(const SyslogListener&) = delete;
    SyslogListener& operator=(const SyslogListener&) = delete;
    ~SyslogListener();

    // Receives until a record satisfying `wanted` arrives (or has arrived) within `timeout`.
    std::optional<SyslogRecord> waitFor(const std::function<bool(const SyslogRecord&)>& wanted,
                                        std::chrono::milliseconds timeout);
    // Everything received so far, oldest first.
    std::vector<SyslogRecord> records() const;
    void clear();

private:
    void receiveUntil(std::stop_token stop);

    std::string path_;
    int socket_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<SyslogRecord> records_;
    std::jthread receiver_;
};

}  // namespace harness
