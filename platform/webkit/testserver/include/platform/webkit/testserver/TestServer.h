#pragma once
// A loopback web server for engine tests, run on the GLib main loop of the test's own thread.
// Routes:
//   /page/<title>        a page titled <title> with a link (id "next") to /page/<title>-next
//   /slow/<ms>           sends the headers at once and the body (title "Slow") <ms> later
//   /truncated           sends the headers and part of a page, then drops the connection
//   /stalled             sends the headers and part of a page, then nothing more while the server lives
//   /endless             a page (title "Endless") whose script, once the page has loaded, asks for
//                        /hanging and waits for it (so the request shows the script has begun) and
//                        then never returns
//   /dropped             drops the connection without an answer
//   /redirect/<path>     302 to /<path>
//   /unauthorized        401 asking for Basic credentials, with a page titled "Unauthorized"
//   /echo                any method; its page shows method, user agent and body, and it sets the
//                        cookie echoed=<method>
// Every request is recorded, with the exact body bytes, for the test to read.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::webkit::testserver {

struct ReceivedRequest {
    std::string method;
    std::string path;
    // Names in lower case.
    std::map<std::string, std::string> headers;
    std::string userAgent;
    std::vector<std::uint8_t> body;
};

class TestServer {
public:
    enum class Scheme { Http, Https };

    // Listens on 127.0.0.1 at a free port. HTTPS serves a self-signed certificate for localhost made
    // at start. Throws std::runtime_error when it cannot listen.
    explicit TestServer(Scheme scheme = Scheme::Http);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::uint16_t port() const;
    // "<scheme>://127.0.0.1:<port><path>"; `host` replaces 127.0.0.1.
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;
    // The PEM file of the served certificate (HTTPS only; empty for HTTP).
    const std::string& certificatePath() const;

    const std::vector<ReceivedRequest>& requests() const;
    // The last request for `path`; throws std::out_of_range when there is none.
    const ReceivedRequest& lastRequestFor(const std::string& path) const;
    void clearRequests();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform::webkit::testserver
