#include "platform/webkit/testserver/RefusingPort.h"

#include <stdexcept>

#include <gio/gio.h>

#include "platform/glib/Owned.h"

namespace platform::webkit::testserver {

struct RefusingPort::Socket {
    glib::Owned<GSocket> socket;
};

RefusingPort::RefusingPort() : socket_(std::make_unique<Socket>()) {
    GError* rawError = nullptr;
    socket_->socket = glib::adopt(g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &rawError));
    auto loopback = glib::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
    auto any = glib::adopt(g_inet_socket_address_new(loopback.get(), 0));
    if (socket_->socket) g_socket_bind(socket_->socket.get(), any.get(), FALSE, &rawError);
    glib::Owned<GError> error(rawError);
    if (error) throw std::runtime_error(std::string("cannot bind a port: ") + error->message);
    auto bound = glib::adopt(g_socket_get_local_address(socket_->socket.get(), nullptr));
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get()));
}

RefusingPort::~RefusingPort() = default;

std::string RefusingPort::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace platform::webkit::testserver
