/*
 * Serves one fixed answer on a loopback port. Each accepted connection gets the whole answer
 * written to it and is then closed, without anything being read from it.
 */
#include "platform/webkit/testserver/PlainResponder.h"

#include "LoopbackSocket.h"

namespace platform::webkit::testserver {

struct PlainResponder::State {
    // Declared before service, so the answer exists before any connection is accepted and is
    // destroyed only after the service.
    std::string answer;
    LoopbackService service{"plain responder", [this](GSocketConnection* connection) {
                                auto* stream = G_IO_STREAM(connection);
                                g_output_stream_write_all(g_io_stream_get_output_stream(stream), answer.data(),
                                                          answer.size(), nullptr, nullptr, nullptr);
                                g_io_stream_close(stream, nullptr, nullptr);
                            }};
};

PlainResponder::PlainResponder(std::string answer) : state_(std::make_unique<State>(std::move(answer))) {}

PlainResponder::~PlainResponder() = default;

std::uint16_t PlainResponder::port() const { return state_->service.port(); }

}  // namespace platform::webkit::testserver
