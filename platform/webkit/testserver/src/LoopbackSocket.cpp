/*
 * Opens IPv4 TCP sockets bound to the loopback address at a port the system picks, and builds a
 * listening service on one of them. bindLoopbackSocket creates the socket, applies the optional
 * receive buffer, binds to port 0 and reads back the port it was actually given. LoopbackService
 * takes such a socket, listens on it, adds it to a GSocketService and passes each accepted
 * connection to its stored callback. Each failing GLib call becomes a std::runtime_error through
 * fail, which puts the owner's name first.
 */
#include "LoopbackSocket.h"

#include <stdexcept>

#include <sys/socket.h>

namespace platform::webkit::testserver {
namespace {

// Takes ownership of the GError so it is freed while the exception is built. A null error still
// gives a message, with "?" in place of GLib's text. Example: owner "silent server" and what
// "bind" give "silent server cannot bind: ...".
[[noreturn]] void fail(const std::string& owner, const char* what, GError* rawError) {
    glib::Owned<GError> error(rawError);
    throw std::runtime_error(owner + " cannot " + what + ": " + (error ? error->message : "?"));
}

}  // namespace

LoopbackSocket bindLoopbackSocket(const std::string& owner, std::optional<int> receiveBuffer) {
    GError* error = nullptr;
    LoopbackSocket bound{glib::adopt(g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &error))};
    if (!bound.socket) fail(owner, "open a socket", error);
    // The buffer is set before bind and listen, so it is already on the socket when connections
    // are accepted from it.
    if (receiveBuffer && !g_socket_set_option(bound.socket.get(), SOL_SOCKET, SO_RCVBUF, *receiveBuffer, &error))
        fail(owner, "set its buffer", error);
    auto loopback = glib::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    // Port 0 asks the system for any free port; the real port is read back from the bound socket
    // below.
    auto address = glib::adopt(g_inet_socket_address_new(loopback.get(), 0));
    if (!g_socket_bind(bound.socket.get(), address.get(), FALSE, &error)) fail(owner, "bind", error);
    auto local = glib::adopt(G_INET_SOCKET_ADDRESS(g_socket_get_local_address(bound.socket.get(), &error)));
    if (!local) fail(owner, "read its address", error);
    bound.port = g_inet_socket_address_get_port(local.get());
    return bound;
}

LoopbackService::LoopbackService(const std::string& owner, Incoming incoming, std::optional<int> receiveBuffer)
    : incoming_(std::move(incoming)), service_(glib::adopt(g_socket_service_new())) {
    const auto bound = bindLoopbackSocket(owner, receiveBuffer);
    port_ = bound.port;
    GError* error = nullptr;
    if (!g_socket_listen(bound.socket.get(), &error)) fail(owner, "listen", error);
    if (!g_socket_listener_add_socket(G_SOCKET_LISTENER(service_.get()), bound.socket.get(), nullptr, &error))
        fail(owner, "accept", error);
    // The trampoline gets `this` as its user data. Returning TRUE marks the connection as handled,
    // so no later handler runs for it.
    g_signal_connect(service_.get(), "incoming",
                     G_CALLBACK(+[](GSocketService*, GSocketConnection* connection, GObject*, gpointer self) {
                         static_cast<LoopbackService*>(self)->incoming_(connection);
                         return gboolean(TRUE);
                     }),
                     this);
    g_socket_service_start(service_.get());
}

// Stops accepting and closes the listening socket first. It then detaches the handler, so the
// signal can no longer call into this object once it is gone.
LoopbackService::~LoopbackService() {
    g_socket_service_stop(service_.get());
    g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
    g_signal_handlers_disconnect_by_data(service_.get(), this);
}

}  // namespace platform::webkit::testserver
