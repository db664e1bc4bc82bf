/*
 * Binds a Unix datagram socket at the given path and runs a background thread that polls it,
 * parses each datagram and appends the records under a mutex, then wakes any waiters. waitFor,
 * records and clear share that vector under the same mutex; waitFor sleeps on the condition
 * variable and scans all records on each wake-up, so a record that arrived before the call also
 * counts. The destructor stops and joins the thread before it closes the socket and removes the
 * path.
 */
#include "harness/SyslogListener.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace harness {
namespace {

using Clock = std::chrono::steady_clock;

// a: a letter, 9: a digit, _: a digit or a blank (the day of the month is padded with a blank).
constexpr std::string_view kTimestampShape = "aaa _9 99:99:99 ";

// Letters and digits are tested on the unsigned byte, as isalpha and isdigit need for bytes above
// 127.
bool fitsShape(char c, char shape) {
    const auto byte = static_cast<unsigned char>(c);
    switch (shape) {
    case 'a': return std::isalpha(byte) != 0;
    case '9': return std::isdigit(byte) != 0;
    case '_': return c == ' ' || std::isdigit(byte) != 0;
    default: return c == shape;
    }
}

// The decimal number at the front of `text`, taken off it; none when there is no digit or it
// does not fit.
std::optional<std::uint64_t> takeNumber(std::string_view& text) {
    std::uint64_t number = 0;
    // from_chars takes no sign or leading blanks; a value too big for 64 bits gives an error and
    // so none. From "13>..." it takes 13 and leaves ">...".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return number;
}

sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path longer than sun_path allows is cut short; the zeroed address keeps it
    // null-terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

}  // namespace

std::optional<SyslogRecord> parseSyslogDatagram(std::string_view datagram) {
    // "<PRI>", a facility and a severity: at most 191.
    if (!datagram.starts_with('<')) return std::nullopt;
    datagram.remove_prefix(1);
    const auto priority = takeNumber(datagram);
    // Facilities run from 0 to 23 and priority is facility × 8 + severity, so 23 × 8 + 7 = 191 is
    // the largest.
    if (!priority || *priority > 191 || !datagram.starts_with('>')) return std::nullopt;
    datagram.remove_prefix(1);

    // "Mar  5 09:07:01 " and "Mar 15 09:07:01 " both fit; the shape checks only the kinds of
    // character, not real dates or times.
    if (datagram.size() < kTimestampShape.size() ||
        !std::equal(kTimestampShape.begin(), kTimestampShape.end(), datagram.begin(), [](char shape, char c) {
            return fitsShape(c, shape);
        }))
        return std::nullopt;
    datagram.remove_prefix(kTimestampShape.size());

    // "ident[pid]: " or "ident: ".
    const auto headerEnd = datagram.find(": ");
    // The first ": " ends the header, so an ident never contains ": "; an empty ident gives none.
    if (headerEnd == std::string_view::npos || headerEnd == 0) return std::nullopt;
    std::string_view ident = datagram.substr(0, headerEnd);
    SyslogRecord record;
    // "app[42]" gives bracket 3, digits "42", pid 42 and ident "app". "[42]" (bracket 0), "app[]"
    // (no digit) and "app[4x]" (digits left over) all give none.
    if (ident.ends_with(']')) {
        const auto bracket = ident.rfind('[');
        if (bracket == std::string_view::npos || bracket == 0) return std::nullopt;
        std::string_view digits = ident.substr(bracket + 1, ident.size() - bracket - 2);
        const auto pid = takeNumber(digits);
        if (!pid || !digits.empty() || *pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max()))
            return std::nullopt;
        record.pid = static_cast<pid_t>(*pid);
        ident = ident.substr(0, bracket);
    }
    std::string_view message = datagram.substr(headerEnd + 2);
    while (message.ends_with('\n') || message.ends_with('\0')) message.remove_suffix(1);

    // Only the low three bits are kept: "<14>" (facility 1, severity 6) gives 6, LOG_INFO; the
    // facility is dropped.
    record.severity = static_cast<int>(*priority & 7);
    record.ident = ident;
    record.message = message;
    record.received = Clock::now();
    return record;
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
    // Started only once the socket is bound and open, since the thread reads socket_ straight
    // away.
    receiver_ = std::jthread([this](std::stop_token stop) { receiveUntil(stop); });
}

SyslogListener::~SyslogListener() {
    // The thread is joined before the socket closes, so it never polls a closed descriptor; the 50
    // ms poll bounds how long the join waits.
    receiver_.request_stop();
    receiver_.join();
    close(socket_);
    unlink(path_.c_str());
}

void SyslogListener::receiveUntil(std::stop_token stop) {
    while (!stop.stop_requested()) {
        pollfd ready{socket_, POLLIN, 0};
        // A timeout returns to the stop check, so stopping takes at most about 50 ms.
        if (poll(&ready, 1, 50) <= 0) continue;
        char buffer[8192];
        const ssize_t count = recv(socket_, buffer, sizeof buffer, 0);
        // A failed receive is skipped; the loop keeps reading until stopped.
        if (count <= 0) continue;
        // A datagram longer than the buffer arrives cut short and is parsed as it is.
        if (auto record = parseSyslogDatagram(std::string_view(buffer, static_cast<size_t>(count)))) {
            std::lock_guard lock(mutex_);
            records_.push_back(std::move(*record));
        }
        // Waiters are woken even for a datagram that did not parse; they just scan again.
        arrived_.notify_all();
    }
}

std::vector<SyslogRecord> SyslogListener::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

// After clearing, waitFor matches only records that arrive afterwards.
void SyslogListener::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

std::optional<SyslogRecord> SyslogListener::waitFor(const std::function<bool(const SyslogRecord&)>& wanted,
                                                    std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::optional<SyslogRecord> found;
    // The predicate runs before any waiting, so a record already received returns at once; the
    // earliest match in arrival order is copied while the lock is held.
    arrived_.wait_for(lock, timeout, [&] {
        const auto match = std::find_if(records_.begin(), records_.end(), wanted);
        if (match != records_.end()) found = *match;
        return found.has_value();
    });
    return found;
}

}  // namespace harness
