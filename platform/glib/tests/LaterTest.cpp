/*
 * Tests glib::runLater on the default main context. Work never runs inside the call, runs in the
 * order it was queued, and is destroyed once run or when its source is removed unrun.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/glib/Later.h"

namespace {

using platform::glib::runLater;
using ::testing::ElementsAre;

void runPendingTurns() {
    // Non-blocking iterations, repeated until a turn dispatches nothing.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

template <class Work>
concept Taken = requires(Work work) { runLater(std::move(work)); };
// A lambda that is not noexcept fails runLater's requires clause, so it is refused at compile
// time.
static_assert(!Taken<decltype([] { throw std::runtime_error("into GLib"); })>, "work that may throw is refused");

// From inside a turn of the loop too, the work waits for a later one, and works run in the order given.
TEST(RunLater, RunsOnALaterTurnInTheOrderGiven) {
    std::vector<std::string> ran;
    runLater([&]() noexcept {
        ran.push_back("first");
        runLater([&]() noexcept { ran.push_back("from inside"); });
        ran.push_back("first, still");
    });
    runLater([&]() noexcept { ran.push_back("second"); });
    EXPECT_TRUE(ran.empty());

    runPendingTurns();
    // "from inside" is queued during the first turn, so it runs after "second", which was already
    // waiting.
    EXPECT_THAT(ran, ElementsAre("first", "first, still", "second", "from inside"));
}

TEST(RunLater, DestroysItsWorkOnceRunOrWhenRemovedUnrun) {
    auto held = std::make_shared<int>(0);
    runLater([held]() noexcept { ++*held; });
    const guint removed = runLater([held]() noexcept { *held += 10; });
    // Three owners: the test itself plus the copy held by each queued work.
    EXPECT_EQ(held.use_count(), 3);

    g_source_remove(removed);
    // Removing the source destroys its work at once, without running it.
    EXPECT_EQ(held.use_count(), 2);
    runPendingTurns();
    EXPECT_EQ(*held, 1);
    // The work that ran has been destroyed too, leaving only the test's reference.
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
