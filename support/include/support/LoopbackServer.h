#pragma once
// A libsoup server on this machine's loopback interface, run on the GLib main loop of the thread
// that made it: the base of the engine tests' servers and of the demo service. Its handler answers
// each request, at once or, held back, a while later.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <libsoup/soup.h>

#include "platform/glib/Owned.h"

namespace support {

// The port was refused for want of privileges.
class PortDenied : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LoopbackServer {
public:
    // Called for every request with its path; what it leaves in the message is the answer.
    using Handler = std::function<void(SoupServerMessage* message, const std::string& path)>;

    struct Options {
        std::uint16_t port = 0;  // 0: any free port
        bool ipv4Only = false;
        // HTTPS with the certificate and key in these PEM files; plain HTTP when both are empty.
        std::string certificatePath;
        std::string keyPath;
    };

    // Listens at once. Throws PortDenied, or std::runtime_error when it cannot listen otherwise.
    LoopbackServer(Options options, Handler handler);
    // Whatever is still due is dropped: nothing runs into a server that is gone.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const;

    // Runs `action` once `delay` has passed, unless the server ends first.
    void after(std::chrono::milliseconds delay, std::function<void()> action);
    // Holds the message's answer back: `answer` fills it in once `delay` has passed, then it is sent.
    void answerLater(SoupServerMessage* message, std::chrono::milliseconds delay,
                     std::function<void(SoupServerMessage*)> answer);
    // Whatever is still due runs on the next turn of the main loop, as if its time had come.
    void hurry();

private:
    struct State;
    // Runs `action` after `delay`, holding `message` (if any) until then.
    void schedule(std::chrono::milliseconds delay, std::function<void()> action,
                  platform::glib::Owned<SoupServerMessage> message);

    std::unique_ptr<State> state_;
};

// Answers with 200 and `body` as content of `contentType`.
void respond(SoupServerMessage* message, const char* contentType, std::string_view body);

}  // namespace support
