/*
 * Holds a loopback port that is bound but never listened on, so a TCP connection to it is refused,
 * and builds HTTP URLs that point at it.
 */
#include "platform/webkit/testserver/RefusingPort.h"

#include "LoopbackSocket.h"

namespace platform::webkit::testserver {

struct RefusingPort::Socket {
    LoopbackSocket bound;
};

RefusingPort::RefusingPort() : socket_(std::make_unique<Socket>(bindLoopbackSocket("refusing port"))) {
    port_ = socket_->bound.port;
}

RefusingPort::~RefusingPort() = default;

std::string RefusingPort::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace platform::webkit::testserver
