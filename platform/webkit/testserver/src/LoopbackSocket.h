#pragma once
// The loopback sockets the test servers hold or listen on: bound to 127.0.0.1 only, at a free port.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <gio/gio.h>

#include "platform/glib/Owned.h"

namespace platform::webkit::testserver {

struct LoopbackSocket {
    glib::Owned<GSocket> socket;
    std::uint16_t port = 0;
};

// Throws std::runtime_error, naming `owner`, when no port can be bound. Sockets accepted from it
// inherit `receiveBuffer` (bytes), when given.
LoopbackSocket bindLoopbackSocket(const std::string& owner, std::optional<int> receiveBuffer = std::nullopt);

// Accepts connections on a loopback socket, on the GLib main loop of the thread that made it, and
// hands each to `incoming`; stops listening when it ends.
class LoopbackService {
public:
    using Incoming = std::function<void(GSocketConnection*)>;

    // Throws std::runtime_error, naming `owner`, when it cannot listen.
    LoopbackService(const std::string& owner, Incoming incoming, std::optional<int> receiveBuffer = std::nullopt);
    ~LoopbackService();
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    std::uint16_t port() const { return port_; }

private:
    Incoming incoming_;
    glib::Owned<GSocketService> service_;
    std::uint16_t port_ = 0;
};

}  // namespace platform::webkit::testserver
