#include "SyslogListener.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace webview::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kTimestampLength = sizeof("Mmm dd hh:mm:ss ") - 1;

}  // namespace

std::optional<SyslogRecord> parseSyslogDatagram(const std::string& datagram) {
    if (datagram.size() < 3 || datagram.front() != '<') return std::nullopt;
    const auto priorityEnd = datagram.find('>');
    if (priorityEnd == std::string::npos || priorityEnd == 1) return std::nullopt;
    const std::string priority = datagram.substr(1, priorityEnd - 1);
    if (!std::all_of(priority.begin(), priority.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;

    const size_t headerStart = priorityEnd + 1 + kTimestampLength;
    const auto headerEnd = datagram.find(": ", headerStart);
    if (headerStart > datagram.size() || headerEnd == std::string::npos) return std::nullopt;

    SyslogRecord record;
    record.severity = std::stoi(priority) & 7;
    std::string header = datagram.substr(headerStart, headerEnd - headerStart);
    if (const auto bracket = header.find('['); bracket != std::string::npos && header.back() == ']') {
        record.pid = static_cast<pid_t>(std::stol(header.substr(bracket + 1)));
        header.resize(bracket);
    }
    record.ident = header;
    record.message = datagram.substr(headerEnd + 2);
    while (!record.message.empty() && (record.message.back() == '\n' || record.message.back() == '\0'))
        record.message.pop_back();
    record.received = Clock::now();
    return record;
}

std::unique_ptr<SyslogListener> SyslogListener::onSystemSocket(std::string& whyNot) {
    struct stat existing{};
    if (lstat(systemSocket, &existing) == 0) {
        whyNot = std::string(systemSocket) + " already exists: a system log daemon owns the lines";
        return nullptr;
    }
    try {
        return std::make_unique<SyslogListener>(systemSocket);
    } catch (const std::system_error& error) {
        whyNot = error.what();
        return nullptr;
    }
}

SyslogListener::SyslogListener(std::string socketPath) : path_(std::move(socketPath)) {
    socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(socket_);
        throw std::system_error(error, std::generic_category(), "cannot listen on " + path_);
    }
    // Programs of any user may log, as they may to a real daemon.
    chmod(path_.c_str(), 0666);
}

SyslogListener::~SyslogListener() {
    close(socket_);
    unlink(path_.c_str());
}

bool SyslogListener::receive(std::chrono::milliseconds timeout) {
    pollfd ready{socket_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char buffer[8192];
    const ssize_t count = recv(socket_, buffer, sizeof buffer, 0);
    if (count <= 0) return false;
    if (auto record = parseSyslogDatagram(std::string(buffer, static_cast<size_t>(count))))
        records_.push_back(std::move(*record));
    return true;
}

const std::vector<SyslogRecord>& SyslogListener::records() {
    while (receive(std::chrono::milliseconds(0))) {
    }
    return records_;
}

std::optional<SyslogRecord> SyslogListener::waitFor(const std::function<bool(const SyslogRecord&)>& wanted,
                                                    std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    size_t examined = 0;
    for (;;) {
        for (; examined < records_.size(); ++examined)
            if (wanted(records_[examined])) return records_[examined];
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        receive(left);
    }
}

}  // namespace webview::e2e
