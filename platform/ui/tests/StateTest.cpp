/*
 * Tests streamOf, which turns a MutableState cell into a stream whose next() a coroutine awaits.
 * StreamTest launches a follower in its scope that appends every value it receives, and
 * runUntilIdle drains the loop so deliveries happen between writes. The stream yields the current
 * value first, then only the latest value written before the follower resumes, skipping one equal
 * to the last delivered.
 */
#include "platform/ui/StateStream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/coroutines/CoroutineScope.h"
#include "platform/coroutines/testing/RunLoop.h"
#include "platform/ui/State.h"

namespace platform::ui {
namespace {

using coroutines::testing::runUntilIdle;
using ::testing::ElementsAre;

// A task that follows a cell and records every value it is handed.
class StreamTest : public ::testing::Test {
protected:
    // The scope is cancelled and drained before the fields are destroyed, since the follower
    // captures this.
    ~StreamTest() override {
        scope.cancel();
        runUntilIdle();
    }

    void follow(const MutableState<std::string>& cell) {
        scope.launch([this, stream = streamOf(cell)]() mutable -> coroutines::Task<void> {
            for (;;) received.push_back(co_await stream.next());
        });
        // Lets the follower take the first value before the test writes.
        runUntilIdle();
    }

    coroutines::CoroutineScope scope = coroutines::CoroutineScope::create();
    std::vector<std::string> received;
};

TEST_F(StreamTest, DeliversTheCurrentValueFirstThenEachChange) {
    MutableState<std::string> cell("a");
    follow(cell);
    EXPECT_THAT(received, ElementsAre("a"));

    cell.set("b");
    runUntilIdle();
    cell.set("c");
    runUntilIdle();
    EXPECT_THAT(received, ElementsAre("a", "b", "c"));
}

TEST_F(StreamTest, DeliversOnlyTheLatestOfSeveralWrites) {
    MutableState<std::string> cell("a");
    follow(cell);

    cell.set("b");
    cell.set("c");
    cell.set("d");
    runUntilIdle();
    // Three writes before the follower runs collapse into one delivery of the latest.
    EXPECT_THAT(received, ElementsAre("a", "d"));
}

TEST_F(StreamTest, SkipsValuesEqualToTheLastDelivered) {
    MutableState<std::string> cell("a");
    follow(cell);

    cell.set("b");
    cell.set("a");  // back to what was delivered before the task looked again
    runUntilIdle();
    cell.set("a");
    runUntilIdle();
    EXPECT_THAT(received, ElementsAre("a"));
}

TEST_F(StreamTest, AWaitingFollowerIsCancelledCleanly) {
    MutableState<std::string> cell("a");
    std::optional<std::string> reason;
    scope.launch([&, stream = streamOf(cell)]() mutable -> coroutines::Task<void> {
        try {
            for (;;) received.push_back(co_await stream.next());
        } catch (const coroutines::CancellationException& cancelled) {
            reason = cancelled.reason();
        }
    });
    runUntilIdle();

    scope.cancel("stop");
    runUntilIdle();
    cell.set("b");
    runUntilIdle();

    // Cancelling ends the pending next() with the scope's reason, and later writes reach nobody.
    EXPECT_EQ(reason, "stop");
    EXPECT_THAT(received, ElementsAre("a"));
}

TEST_F(StreamTest, AStreamOutlivingItsCellWaitsForCancellation) {
    auto cell = std::make_unique<MutableState<std::string>>("a");
    follow(*cell);
    // Destroying the cell ends nothing; the follower stays suspended until the fixture cancels the
    // scope.
    cell.reset();
    runUntilIdle();
    EXPECT_THAT(received, ElementsAre("a"));
}

}  // namespace
}  // namespace platform::ui
