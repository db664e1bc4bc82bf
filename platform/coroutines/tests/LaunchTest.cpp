/*
 * Checks how CoroutineScope::launch starts and ends tasks. The start is posted to the scope's
 * dispatcher. A cancelled job skips the body but still completes and frees the frame and its
 * callable. An escaped exception is logged once and ends only its own task, and cancellation ends
 * tasks silently and reaches child scopes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/coroutines/Cancellation.h"
#include "platform/coroutines/CoroutineScope.h"
#include "platform/coroutines/testing/LiveFrames.h"
#include "platform/coroutines/testing/ManualDispatcher.h"
#include "platform/log/testing/CapturedLog.h"

namespace platform::coroutines {
namespace {

using testing::liveCoroutineFrames;
using testing::ManualDispatcher;

class LaunchTest : public ::testing::Test {
protected:
    ManualDispatcher dispatcher;
    CoroutineScope scope = CoroutineScope::create(dispatcher);
    // Taken once the fixture's scope exists; tests compare against it after their tasks have
    // ended.
    long framesBefore = liveCoroutineFrames();
};

TEST_F(LaunchTest, HandsTheStartToTheDispatcherAndReturnsAtOnce) {
    std::vector<std::string> events;
    auto job = scope.launch([&]() -> Task<void> {
        events.push_back("body");
        co_return;
    });
    events.push_back("launch returned");
    // Only the start is queued; the body has not run yet.
    EXPECT_EQ(dispatcher.pending(), 1u);
    EXPECT_TRUE(job->isActive());
    dispatcher.runAll();
    EXPECT_EQ(events, (std::vector<std::string>{"launch returned", "body"}));
    EXPECT_TRUE(job->isCompleted());
    EXPECT_FALSE(job->isCancelled());
}

TEST_F(LaunchTest, ATaskCancelledBeforeItBeginsNeverRunsItsBody) {
    auto capture = std::make_shared<int>(0);
    bool ran = false;
    bool completed = false;
    auto job = scope.launch([&ran, capture]() -> Task<void> {
        ran = true;
        co_return;
    });
    job->invokeOnCompletion([&] { completed = true; });
    // Cancelled while the start is still queued.
    scope.cancel();
    dispatcher.runAll();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(completed);
    // Only this test's copy is left, so the frame has released the lambda and its capture.
    EXPECT_EQ(capture.use_count(), 1) << "the callable is released with the frame";
    EXPECT_EQ(liveCoroutineFrames(), framesBefore);
}

TEST_F(LaunchTest, ATaskLaunchedInACancelledScopeNeverRuns) {
    scope.cancel();
    bool ran = false;
    // The job is made as a child of a cancelled job, so it starts cancelled.
    auto job = scope.launch([&]() -> Task<void> {
        ran = true;
        co_return;
    });
    dispatcher.runAll();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(job->isCancelled());
    EXPECT_TRUE(job->isCompleted());
}

// The captures must stay valid across suspensions (ASan reports a use after free otherwise).
TEST_F(LaunchTest, KeepsTheCallableAliveUntilTheTaskEnds) {
    ManualDispatcher other;
    std::string seen;
    // The lambda is a temporary, and text is read only after the task resumes on other.
    scope.launch([text = std::string(100, 'x'), &seen, &other]() -> Task<void> {
        co_await switchTo(other);
        seen = text;
    });
    dispatcher.runAll();
    // Still suspended at the switch, waiting on other.
    EXPECT_EQ(seen, "");
    other.runAll();
    EXPECT_EQ(seen, std::string(100, 'x'));
    EXPECT_EQ(liveCoroutineFrames(), framesBefore);
}

TEST_F(LaunchTest, AFailureIsLoggedAndEndsOnlyItsOwnTask) {
    logging::testing::CapturedLog log;
    bool siblingRan = false;
    auto failed = scope.launch([]() -> Task<void> {
        // The co_return makes the lambda a coroutine, so the throw happens inside the task's body.
        throw std::runtime_error("disk on fire");
        co_return;
    });
    scope.launch([&]() -> Task<void> {
        siblingRan = true;
        co_return;
    });
    dispatcher.runAll();
    EXPECT_TRUE(failed->isCompleted());
    EXPECT_TRUE(siblingRan);
    // One failure neither cancels the scope nor stops the sibling.
    EXPECT_TRUE(scope.isActive());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].severity, logging::Severity::Error);
    EXPECT_NE(log.lines()[0].message.find("disk on fire"), std::string::npos);
}

TEST_F(LaunchTest, CancellationEndsATaskSilently) {
    logging::testing::CapturedLog log;
    scope.launch([]() -> Task<void> { co_await awaitCancellation(); });
    dispatcher.runAll();
    scope.cancel();
    dispatcher.runAll();
    // A task that ends with CancellationException logs nothing, unlike the failure above.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LaunchTest, CancellingAScopeCancelsItsChildrenAndTheirDescendants) {
    // A child scope whose job is listed under scope's job and which shares the dispatcher.
    CoroutineScope child(Job::create(scope.job()), dispatcher);
    std::vector<std::string> ended;
    auto suspendUntilCancelled = [&ended](std::string name) {
        return [&ended, name]() -> Task<void> {
            try {
                co_await awaitCancellation();
            } catch (const CancellationException& cancelled) {
                ended.push_back(name + ": " + cancelled.reason());
            }
        };
    };
    scope.launch(suspendUntilCancelled("direct"));
    child.launch(suspendUntilCancelled("grandchild"));
    dispatcher.runAll();
    ASSERT_TRUE(ended.empty());

    scope.cancel("leaving");
    // Cancellation reaches the child job inside scope.cancel itself, before anything runs.
    EXPECT_FALSE(child.isActive());
    dispatcher.runAll();
    // Both resumptions are posted; only the set of endings is checked, not their order.
    EXPECT_THAT(ended, ::testing::UnorderedElementsAre("direct: leaving", "grandchild: leaving"));
    EXPECT_EQ(liveCoroutineFrames(), framesBefore);
}

TEST(CoroutineScopeTest, EqualityIsSameJobAndSameDispatcher) {
    ManualDispatcher first;
    ManualDispatcher second;
    auto job = Job::create();
    // Two separately built scopes with the same job and dispatcher compare equal.
    EXPECT_EQ(CoroutineScope(job, first), CoroutineScope(job, first));
    EXPECT_FALSE(CoroutineScope(job, first) == CoroutineScope(job, second));
    EXPECT_FALSE(CoroutineScope(job, first) == CoroutineScope(Job::create(), first));
}

}  // namespace
}  // namespace platform::coroutines
