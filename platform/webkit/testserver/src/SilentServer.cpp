/*
 * Accepts loopback connections and keeps a reference to each, never reading from or answering any
 * of them. All of them are closed when the server ends. connections() reports how many were
 * accepted.
 */
#include "platform/webkit/testserver/SilentServer.h"

#include <vector>

#include "LoopbackSocket.h"

namespace platform::webkit::testserver {

struct SilentServer::State {
    // Declared before service, so the service, whose callback pushes into this vector, is
    // destroyed first.
    std::vector<glib::Owned<GSocketConnection>> held;
    // Accepted sockets inherit the small buffer, so a client's large body stops early.
    LoopbackService service{"silent server",
                            [this](GSocketConnection* connection) { held.push_back(glib::retain(connection)); }, 4096};
};

SilentServer::SilentServer() : state_(std::make_unique<State>()) {}

// Closes every held connection before State is destroyed, so each client sees its connection end.
SilentServer::~SilentServer() {
    for (const auto& connection : state_->held) g_io_stream_close(G_IO_STREAM(connection.get()), nullptr, nullptr);
}

std::uint16_t SilentServer::port() const { return state_->service.port(); }

std::string SilentServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port()) + path;
}

std::size_t SilentServer::connections() const { return state_->held.size(); }

}  // namespace platform::webkit::testserver
