#pragma once
// A loopback port that refuses every connection: bound for as long as this object lives and never
// listened on, so nothing else can take it meanwhile (a port freed by a closed server could be).
#include <cstdint>
#include <memory>
#include <string>

namespace platform::webkit::testserver {

class RefusingPort {
public:
    // Throws std::runtime_error when no port can be bound.
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port><path>"
    std::string url(const std::string& path) const;

private:
    struct Socket;
    std::unique_ptr<Socket> socket_;
    std::uint16_t port_ = 0;
};

}  // namespace platform::webkit::testserver
