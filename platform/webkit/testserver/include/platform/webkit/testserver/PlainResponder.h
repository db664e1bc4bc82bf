#pragma once
// A loopback server that answers every connection at once with a fixed text and closes it, without
// reading what the client sent: as a plain web server answers a TLS greeting it cannot read. Runs on
// the GLib main loop of the test's own thread.
#include <cstdint>
#include <memory>
#include <string>

namespace platform::webkit::testserver {

class PlainResponder {
public:
    // Listens on 127.0.0.1 at a free port; throws std::runtime_error when it cannot.
    explicit PlainResponder(std::string answer);
    ~PlainResponder();
    PlainResponder(const PlainResponder&) = delete;
    PlainResponder& operator=(const PlainResponder&) = delete;

    std::uint16_t port() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform::webkit::testserver
