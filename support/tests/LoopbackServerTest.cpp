// The server base on the main loop: answers at once or held back, and nothing due outlives it.
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/coroutines/testing/RunLoop.h"
#include "platform/glib/Owned.h"

namespace support {
namespace {

using namespace std::chrono_literals;
using platform::coroutines::testing::runUntil;
using platform::glib::Owned;

// Fetches URLs from the same main loop the server runs on, noting each answer as it completes.
class Client {
public:
    // Starts the request and returns at once. The answer is noted only while the main loop runs,
    // so tests drive it with runUntil.
    void get(const std::string& url) {
        auto message = Owned<SoupMessage>(soup_message_new("GET", url.c_str()));
        soup_session_send_and_read_async(
            session_.get(), message.get(), G_PRIORITY_DEFAULT, nullptr,
            [](GObject* session, GAsyncResult* result, gpointer self) {
                // A failed exchange yields a null body. It is noted as an empty answer, so the
                // counts that tests wait on still advance.
                Owned<GBytes> body(soup_session_send_and_read_finish(SOUP_SESSION(session), result, nullptr));
                gsize size = 0;
                const auto* data = body ? static_cast<const char*>(g_bytes_get_data(body.get(), &size)) : "";
                // answers and statuses are appended in the same callback, so index i of each
                // belongs to the same request, in completion order rather than sending order.
                static_cast<Client*>(self)->answers.emplace_back(data, size);
                SoupMessage* answered = soup_session_get_async_result_message(SOUP_SESSION(session), result);
                static_cast<Client*>(self)->statuses.push_back(soup_message_get_status(answered));
            },
            this);
    }
    std::vector<std::string> answers;
    std::vector<guint> statuses;

private:
    Owned<SoupSession> session_{soup_session_new()};
};

// "/later" is held back and "/now" is answered at once, so the answers must arrive in the reverse
// of the order they were asked.
TEST(LoopbackServer, AHeldBackAnswerComesAfterTheOnesGivenAtOnce) {
    bool heldBack = false;
    LoopbackServer server({}, [&](SoupServerMessage* message, const std::string& path) {
        if (path == "/later") {
            // Far longer than a loopback request takes, however busy the machine; idle time for the test.
            server.answerLater(message, 2s, [](SoupServerMessage* late) { respond(late, "text/plain", "later"); });
            heldBack = true;
        } else {
            respond(message, "text/plain", "now");
        }
    });
    Client client;
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    client.get(base + "/later");
    // Waits until the held-back request has reached the handler before sending "/now", so the two
    // requests cannot arrive in the other order.
    ASSERT_TRUE(runUntil([&] { return heldBack; }, 20s));
    client.get(base + "/now");

    ASSERT_TRUE(runUntil([&] { return client.answers.size() == 2; }, 20s));
    EXPECT_EQ(client.answers, (std::vector<std::string>{"now", "later"}));
}

// Both kinds of due work are an hour away, so only hurry() can make them run within the test's
// wait.
TEST(LoopbackServer, HurriedWhatIsDueRunsAtOnce) {
    bool asked = false;
    bool ranAfter = false;
    LoopbackServer server({}, [&](SoupServerMessage* message, const std::string&) {
        asked = true;
        server.answerLater(message, 1h, [](SoupServerMessage* late) { respond(late, "text/plain", "held"); });
    });
    server.after(1h, [&] { ranAfter = true; });
    Client client;
    client.get("http://127.0.0.1:" + std::to_string(server.port()) + "/");
    ASSERT_TRUE(runUntil([&] { return asked; }, 30s));

    // Runs the held-back answer and the after() task now instead of at their due times.
    server.hurry();
    ASSERT_TRUE(runUntil([&] { return client.answers.size() == 1; }, 30s));
    EXPECT_EQ(client.answers.front(), "held");
    EXPECT_TRUE(ranAfter);
}

TEST(LoopbackServer, NothingDueRunsOnceTheServerHasEnded) {
    bool ran = false;
    bool asked = false;
    std::unique_ptr<LoopbackServer> server;
    server = std::make_unique<LoopbackServer>(LoopbackServer::Options{},
                                              [&](SoupServerMessage* message, const std::string&) {
                                                  asked = true;
                                                  // Both the held-back answer and the after() task
                                                  // would set ran if either ever fired.
                                                  server->answerLater(message, 50ms, [&](SoupServerMessage*) { ran = true; });
                                                  server->after(50ms, [&] { ran = true; });
                                              });
    Client client;
    client.get("http://127.0.0.1:" + std::to_string(server->port()) + "/");
    ASSERT_TRUE(runUntil([&] { return asked; }, 5s));

    // Destroys the server while both 50 ms jobs are still pending.
    server.reset();
    // The predicate is never true, so this always runs the loop for the full 150 ms, three times
    // the delay, giving any leftover timer the chance to fire.
    runUntil([] { return false; }, 150ms);
    EXPECT_FALSE(ran);
}

// What throws runs inside libsoup's and GLib's callbacks: it is told on stderr, its request gets 500,
// and the server goes on serving.
TEST(LoopbackServer, WhatThrowsIsToldAndItsRequestGetsAServerError) {
    LoopbackServer server({}, [&](SoupServerMessage* message, const std::string& path) {
        if (path == "/later")
            server.answerLater(message, 0ms, [](SoupServerMessage* late) {
                respond(late, "text/plain", "half");
                throw std::runtime_error("held-back boom");
            });
        else if (path == "/now")
            throw std::runtime_error("handler boom");
        else
            respond(message, "text/plain", "fine");
    });
    // Throws from a loop callback with no request attached; it can only show up on stderr.
    server.after(0ms, [] { throw std::runtime_error("due boom"); });
    Client client;
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    ::testing::internal::CaptureStderr();
    // Each request is waited for before the next is sent, so statuses line up with "/now",
    // "/later" and "/fine" in that order.
    client.get(base + "/now");
    ASSERT_TRUE(runUntil([&] { return client.answers.size() == 1; }, 20s));
    client.get(base + "/later");
    ASSERT_TRUE(runUntil([&] { return client.answers.size() == 2; }, 20s));
    client.get(base + "/fine");
    ASSERT_TRUE(runUntil([&] { return client.answers.size() == 3; }, 20s));
    const std::string told = ::testing::internal::GetCapturedStderr();

    // "/later" set a body before throwing, yet it is still expected to arrive as 500 with an empty
    // body.
    EXPECT_EQ(client.statuses, (std::vector<guint>{500, 500, 200}));
    EXPECT_EQ(client.answers, (std::vector<std::string>{"", "", "fine"}));
    // All three throws, including the one with no request, must be reported on stderr.
    for (const char* thrown : {"handler boom", "held-back boom", "due boom"})
        EXPECT_NE(told.find(thrown), std::string::npos) << thrown << " not in: " << told;
}

}  // namespace
}  // namespace support
