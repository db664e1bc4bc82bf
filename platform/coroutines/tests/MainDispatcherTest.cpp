/*
 * Exercises the main dispatcher on GLib's default main context. Posted work runs later and in
 * order, work posted while running waits for the next dispatch, and a burst of posts shares one
 * iteration. Tasks parked on the main dispatcher leave the main loop with nothing to wake for.
 * wakeUpsDuring measures this by counting the iterations that dispatched something while a timer
 * runs out.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/coroutines/Cancellation.h"
#include "platform/coroutines/CoroutineScope.h"
#include "platform/coroutines/Dispatcher.h"
#include "platform/coroutines/SharedStream.h"
#include "platform/coroutines/testing/LiveFrames.h"
#include "platform/coroutines/testing/ManualDispatcher.h"
#include "platform/coroutines/testing/RunLoop.h"
#include "platform/glib/Owned.h"

namespace platform::coroutines {
namespace {

using namespace std::chrono_literals;
using testing::runUntilIdle;

// Iterations of the default main context that dispatched anything, while a timer of `window` runs
// out; the timer's own iteration is not counted.
int wakeUpsDuring(std::chrono::milliseconds window) {
    bool elapsed = false;
    glib::Owned<GSource> timer(g_timeout_source_new(static_cast<guint>(window.count())));
    g_source_set_callback(
        timer.get(),
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &elapsed, nullptr);
    g_source_attach(timer.get(), g_main_context_default());
    int wakeUps = 0;
    while (!elapsed) {
        // The blocking iteration that fired the timer sets elapsed, so it is left out of the
        // count.
        if (g_main_context_iteration(g_main_context_default(), TRUE) && !elapsed) ++wakeUps;
    }
    return wakeUps;
}

TEST(MainDispatcher, RunsPostedWorkLaterInPostingOrder) {
    std::vector<std::string> order;
    mainDispatcher().dispatch([&] {
        order.push_back("first");
        // Posted while the queue runs, after second was already queued.
        mainDispatcher().dispatch([&] { order.push_back("posted by first"); });
    });
    mainDispatcher().dispatch([&] { order.push_back("second"); });
    EXPECT_TRUE(order.empty()) << "never inline";
    runUntilIdle();
    // The first dispatch ran only the two items queued when it began; posted by first ran in the
    // next one.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "posted by first"}));
}

TEST(MainDispatcher, ManyPostsShareOneIteration) {
    int ran = 0;
    for (int i = 0; i < 1000; ++i) mainDispatcher().dispatch([&] { ++ran; });
    // One iteration runs all 1000, since each post after the first only appends.
    EXPECT_TRUE(g_main_context_iteration(g_main_context_default(), FALSE));
    EXPECT_EQ(ran, 1000);
    // The emptied queue left the source unready, so nothing is pending.
    EXPECT_FALSE(g_main_context_iteration(g_main_context_default(), FALSE));
}

// What the navigator's event loop does between commands: switch to the main dispatcher and wait
// for the next event. Waiting must cost the main loop nothing: no thread, no timer, no wake-up.
TEST(MainDispatcher, AWaitingTaskOnTheMainDispatcherCausesNoWakeUps) {
    const long framesBefore = testing::liveCoroutineFrames();
    testing::ManualDispatcher elsewhere;
    auto scope = CoroutineScope::create(elsewhere);
    SharedStream<int> events(1);
    std::vector<int> received;
    // Parks on the main dispatcher, waiting for the next event.
    scope.launch([&]() -> Task<void> {
        co_await switchTo(mainDispatcher());
        auto subscription = events.subscribe();
        while (true) received.push_back(co_await subscription.next());
    });
    scope.launch([]() -> Task<void> {
        co_await switchTo(mainDispatcher());
        co_await awaitCancellation();
    });
    elsewhere.runAll();
    runUntilIdle();

    // With both tasks waiting, the main context has nothing ready.
    EXPECT_FALSE(g_main_context_iteration(g_main_context_default(), FALSE));
    EXPECT_EQ(wakeUpsDuring(50ms), 0);

    auto sender = CoroutineScope::create();
    // Emitted from a scope made without a dispatcher; runUntilIdle then delivers it to the waiting
    // task.
    sender.launch([&]() -> Task<void> { co_await events.emit(7); });
    runUntilIdle();
    EXPECT_EQ(received, std::vector<int>{7});

    scope.cancel();
    // Runs the cancellation resumptions posted to the main dispatcher, so both frames end.
    runUntilIdle();
    EXPECT_EQ(testing::liveCoroutineFrames(), framesBefore);
}

}  // namespace
}  // namespace platform::coroutines
