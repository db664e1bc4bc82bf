/*
 * Stands in for a system log daemon. A listener binds a Unix datagram socket at a path, and a
 * background thread polls it and parses each datagram in the C library's syslog format into a
 * SyslogRecord. Callers read or wait for records, which mutex_ guards; the receiving thread
 * notifies arrived_ after each datagram so waitFor can check again. onSystemSocket claims the
 * standard system socket only when nothing live holds it. Destruction stops the thread before
 * closing and unlinking the socket.
 */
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

// The timestamp is fixed width, 16 characters with its trailing space, so the header is found by
// skipping it without parsing it.
constexpr size_t kTimestampLength = sizeof("Mmm dd hh:mm:ss ") - 1;

sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte is kept so sun_path stays NUL-terminated; a longer path is cut short.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// A socket left behind by a listener that was killed: present, but nobody receives on it.
bool isAbandonedSocket(const std::string& path) {
    struct stat existing{};
    // Only an existing socket file can count as abandoned; lstat does not follow a symbolic link.
    if (lstat(path.c_str(), &existing) != 0 || !S_ISSOCK(existing.st_mode)) return false;
    const int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    const auto address = addressOf(path);
    // ECONNREFUSED on a datagram connect means the file exists but nothing is bound behind it; any
    // other failure is not taken as abandonment.
    const bool refused = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                         errno == ECONNREFUSED;
    close(probe);
    return refused;
}

}  // namespace

std::optional<SyslogRecord> parseSyslogDatagram(const std::string& datagram) {
    // Three characters is the least that can hold '<', a digit and '>'.
    if (datagram.size() < 3 || datagram.front() != '<') return std::nullopt;
    const auto priorityEnd = datagram.find('>');
    // A '>' at index 1 means the brackets are empty.
    if (priorityEnd == std::string::npos || priorityEnd == 1) return std::nullopt;
    const std::string priority = datagram.substr(1, priorityEnd - 1);
    if (priority.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;

    // Example: for "<14>Dec 16 11:32:07 a[1]: m", '>' is at 3, so headerStart is 3 + 1 + 16 = 20,
    // the position of "a".
    const size_t headerStart = priorityEnd + 1 + kTimestampLength;
    const auto headerEnd = datagram.find(": ", headerStart);
    // A datagram shorter than the timestamp has no header and gives no record.
    if (headerStart > datagram.size() || headerEnd == std::string::npos) return std::nullopt;

    SyslogRecord record;
    // The low three bits of the priority are the severity; the rest is the facility.
    record.severity = std::stoi(priority) & 7;
    std::string header = datagram.substr(headerStart, headerEnd - headerStart);
    // A pid is read only when the header ends in ']' after a '['. The number parses up to the ']',
    // and the ident is what comes before the bracket.
    if (const auto bracket = header.find('['); bracket != std::string::npos && header.back() == ']') {
        record.pid = static_cast<pid_t>(std::stol(header.substr(bracket + 1)));
        header.resize(bracket);
    }
    record.ident = header;
    record.message = datagram.substr(headerEnd + 2);
    // Every trailing newline and NUL is trimmed, however many there are.
    while (!record.message.empty() && (record.message.back() == '\n' || record.message.back() == '\0'))
        record.message.pop_back();
    record.received = Clock::now();
    return record;
}

std::unique_ptr<SyslogListener> SyslogListener::onSystemSocket(std::string& whyNot) {
    // A socket left by a killed listener is removed first, so it does not block the check below.
    if (isAbandonedSocket(systemSocket)) unlink(systemSocket);
    struct stat existing{};
    // Anything else at the path, whether a live socket or not, is left alone and reported.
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
    const auto address = addressOf(path_);
    if (bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(socket_);
        throw std::system_error(error, std::generic_category(), "cannot listen on " + path_);
    }
    // Programs of any user may log, as they may to a real daemon.
    chmod(path_.c_str(), 0666);
    // The thread starts only after bind has succeeded, so receiveUntil always works on a bound
    // socket.
    receiver_ = std::jthread([this](std::stop_token stop) { receiveUntil(stop); });
}

SyslogListener::~SyslogListener() {
    // Stopping and joining first keeps the thread from using the descriptor after it is closed.
    receiver_.request_stop();
    receiver_.join();
    close(socket_);
    unlink(path_.c_str());
}

void SyslogListener::receiveUntil(std::stop_token stop) {
    while (!stop.stop_requested()) {
        pollfd ready{socket_, POLLIN, 0};
        // Polls in 50 ms slices, so a stop request is seen within about that time; timeouts and
        // errors just loop.
        if (poll(&ready, 1, 50) <= 0) continue;
        // recv truncates a datagram longer than this buffer.
        char buffer[8192];
        const ssize_t count = recv(socket_, buffer, sizeof buffer, 0);
        if (count <= 0) continue;
        if (auto record = parseSyslogDatagram(std::string(buffer, static_cast<size_t>(count)))) {
            std::lock_guard lock(mutex_);
            records_.push_back(std::move(*record));
        }
        // Notifies even after a foreign datagram; waiters then simply check again.
        arrived_.notify_all();
    }
}

std::vector<SyslogRecord> SyslogListener::records() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so callers never share records_ with the receiving
    // thread.
    return records_;
}

void SyslogListener::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

std::optional<SyslogRecord> SyslogListener::waitFor(const std::function<bool(const SyslogRecord&)>& wanted,
                                                    std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::optional<SyslogRecord> found;
    // The predicate scans every record, including those that arrived before the call, and keeps
    // the first match; after a timeout the result is empty.
    arrived_.wait_for(lock, timeout, [&] {
        const auto match = std::find_if(records_.begin(), records_.end(), wanted);
        if (match != records_.end()) found = *match;
        return found.has_value();
    });
    return found;
}

}  // namespace webview::e2e
