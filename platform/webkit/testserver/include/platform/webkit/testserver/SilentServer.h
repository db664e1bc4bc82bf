#pragma once
// A loopback server that accepts connections and then neither reads from them nor answers: a request
// sent to it stays in flight until the client gives up, and a large body stalls once the small
// receive window is full. Runs on the GLib main loop of the test's own thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::webkit::testserver {

class SilentServer {
public:
    // Listens on 127.0.0.1 at a free port; throws std::runtime_error when it cannot.
    SilentServer();
    // Closes every connection it holds.
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port><path>".
    std::string url(const std::string& path) const;
    // Connections accepted so far.
    std::size_t connections() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform::webkit::testserver
