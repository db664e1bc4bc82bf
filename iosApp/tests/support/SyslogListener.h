#pragma once
// Stands in for the system log daemon where none runs: receives what programs send to the syslog
// socket, so a test can read the lines a program logged and at which priority.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace webview::e2e {

struct SyslogRecord {
    int severity = -1;  // LOG_INFO and friends
    std::string ident;
    pid_t pid = 0;
    std::string message;
    std::chrono::steady_clock::time_point received;
};

// Parses one datagram as the C library's syslog() writes it: "<PRI>Mmm dd hh:mm:ss ident[pid]: text".
std::optional<SyslogRecord> parseSyslogDatagram(const std::string& datagram);

class SyslogListener {
public:
    static constexpr const char* systemSocket = "/dev/log";

    // Listens on the system socket when nothing serves it yet; otherwise null, with the reason.
    static std::unique_ptr<SyslogListener> onSystemSocket(std::string& whyNot);

    explicit SyslogListener(std::string socketPath);  // throws std::system_error
    SyslogListener(const SyslogListener&) = delete;
    SyslogListener& operator=(const SyslogListener&) = delete;
    ~SyslogListener();

    // Receives until a record satisfying `wanted` arrives (or has arrived) within `timeout`.
    std::optional<SyslogRecord> waitFor(const std::function<bool(const SyslogRecord&)>& wanted,
                                        std::chrono::milliseconds timeout);
    // Everything received so far, oldest first.
    const std::vector<SyslogRecord>& records();
    void clear() { records_.clear(); }

private:
    bool receive(std::chrono::milliseconds timeout);

    std::string path_;
    int socket_ = -1;
    std::vector<SyslogRecord> records_;
};

}  // namespace webview::e2e
