#include "platform/webkit/testserver/SilentServer.h"

#include <stdexcept>
#include <vector>

#include <gio/gio.h>
#include <sys/socket.h>

#include "platform/glib/Owned.h"

namespace platform::webkit::testserver {

struct SilentServer::State {
    glib::Owned<GSocketService> service = glib::adopt(g_socket_service_new());
    std::vector<glib::Owned<GSocketConnection>> held;
    std::uint16_t port = 0;
};

namespace {

[[noreturn]] void fail(const char* what, GError* rawError) {
    glib::Owned<GError> error(rawError);
    throw std::runtime_error(std::string("silent server cannot ") + what + ": " + (error ? error->message : "?"));
}

}  // namespace

SilentServer::SilentServer() : state_(std::make_unique<State>()) {
    GError* error = nullptr;
    auto socket = glib::adopt(g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &error));
    if (!socket) fail("open a socket", error);
    // Accepted sockets inherit the small buffer, so a client's large body stops early.
    if (!g_socket_set_option(socket.get(), SOL_SOCKET, SO_RCVBUF, 4096, &error)) fail("set its buffer", error);
    auto loopback = glib::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    auto address = glib::adopt(g_inet_socket_address_new(loopback.get(), 0));
    if (!g_socket_bind(socket.get(), address.get(), FALSE, &error)) fail("bind", error);
    if (!g_socket_listen(socket.get(), &error)) fail("listen", error);
    auto bound = glib::adopt(G_INET_SOCKET_ADDRESS(g_socket_get_local_address(socket.get(), &error)));
    if (!bound) fail("read its address", error);
    state_->port = g_inet_socket_address_get_port(bound.get());
    if (!g_socket_listener_add_socket(G_SOCKET_LISTENER(state_->service.get()), socket.get(), nullptr, &error))
        fail("accept", error);
    g_signal_connect(state_->service.get(), "incoming",
                     G_CALLBACK(+[](GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
                         static_cast<State*>(data)->held.push_back(glib::retain(connection));
                         return gboolean(TRUE);
                     }),
                     state_.get());
    g_socket_service_start(state_->service.get());
}

SilentServer::~SilentServer() {
    g_socket_service_stop(state_->service.get());
    g_socket_listener_close(G_SOCKET_LISTENER(state_->service.get()));
    g_signal_handlers_disconnect_by_data(state_->service.get(), state_.get());
    for (const auto& connection : state_->held) g_io_stream_close(G_IO_STREAM(connection.get()), nullptr, nullptr);
}

std::uint16_t SilentServer::port() const { return state_->port; }

std::string SilentServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(state_->port) + path;
}

std::size_t SilentServer::connections() const { return state_->held.size(); }

}  // namespace platform::webkit::testserver
