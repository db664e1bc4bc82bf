/*
 * Checks that cancelling a job ends a suspended task by resuming it through its dispatcher with a
 * CancellationException, for each kind of suspension, and that no coroutine frame survives.
 * Further cases cover ensureActive, switchTo moving later resumptions to another dispatcher, delay
 * on the main context, and Job's rules for cancel handlers, parent lists and completion.
 * ManualDispatcher lets each test choose when posted work runs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coroutines/Cancellation.h"
#include "platform/coroutines/CoroutineScope.h"
#include "platform/coroutines/SharedStream.h"
#include "platform/coroutines/testing/LiveFrames.h"
#include "platform/coroutines/testing/ManualDispatcher.h"
#include "platform/coroutines/testing/RunLoop.h"

namespace platform::coroutines {
namespace {

using namespace std::chrono_literals;
using testing::liveCoroutineFrames;
using testing::ManualDispatcher;

// Flags its destruction, standing in for the clean-up a cancelled task must still do.
struct Guard {
    // Set by the destructor, so it shows whether the task's frame has unwound.
    bool& destroyed;
    ~Guard() { destroyed = true; }
};

// name becomes the instance's test name; suspend returns a task that waits until it is cancelled.
struct SuspendingAwaitable {
    std::string name;
    std::function<Task<void>()> suspend;
};

class CooperativeCancellation : public ::testing::TestWithParam<SuspendingAwaitable> {};

// Each awaitable is suspended inside a nested task, to show cancellation unwinding a whole chain.
TEST_P(CooperativeCancellation, ResumesTheSuspendedTaskWithCancellationThroughItsDispatcher) {
    // Counted before the scope exists, so the last check sees every frame of this test gone.
    const long framesBefore = liveCoroutineFrames();
    ManualDispatcher dispatcher;
    auto scope = CoroutineScope::create(dispatcher);
    bool guardDestroyed = false;
    bool continuedPastTheWait = false;
    std::optional<std::string> reason;
    scope.launch([&]() -> Task<void> {
        try {
            Guard guard{guardDestroyed};
            co_await GetParam().suspend();
            continuedPastTheWait = true;
        } catch (const CancellationException& cancelled) {
            reason = cancelled.reason();
        }
    });
    // Starts the task, which suspends inside the nested task.
    dispatcher.runAll();
    ASSERT_FALSE(guardDestroyed) << "the task is suspended";

    // The wait's cancel handler only posts the resumption to the manual dispatcher.
    scope.cancel("user left");
    EXPECT_FALSE(guardDestroyed) << "resumption goes through the dispatcher, never inline";
    dispatcher.runAll();
    // Also drains the default main context, where the delay case attached its timer.
    testing::runUntilIdle();

    EXPECT_TRUE(guardDestroyed);
    EXPECT_FALSE(continuedPastTheWait);
    // The reason given to the scope reaches the outer catch through the nested task.
    EXPECT_EQ(reason, "user left");
    EXPECT_EQ(liveCoroutineFrames(), framesBefore) << "no frame outlives its cancelled work";
}

// Streams outlive the tasks in these cases, as a navigator outlives its commands.
SharedStream<int> silentStream(1);
// One held slot and a subscription that never takes from it: the emit case suspends on its second
// emit at the latest.
SharedStream<int> fullStream = [] {
    SharedStream<int> stream(1);
    // Static, so the subscription lives for the whole program and keeps the slot taken.
    static auto neverTakes = stream.subscribe();
    return stream;
}();

INSTANTIATE_TEST_SUITE_P(
    AllAwaitables, CooperativeCancellation,
    ::testing::Values(
        SuspendingAwaitable{"awaitCancellation", []() -> Task<void> { co_await awaitCancellation(); }},
        SuspendingAwaitable{"delay", []() -> Task<void> { co_await delay(1h); }},
        SuspendingAwaitable{"next", []() -> Task<void> {
                                // Nothing ever emits on silentStream, so next waits until it is
                                // cancelled.
                                auto subscription = silentStream.subscribe();
                                co_await subscription.next();
                            }},
        SuspendingAwaitable{"emit", []() -> Task<void> {
                                co_await fullStream.emit(1);
                                co_await fullStream.emit(2);
                            }}),
    [](const auto& info) { return info.param.name; });

TEST(EnsureActive, ThrowsOnlyOnceTheJobIsCancelled) {
    ManualDispatcher dispatcher;
    auto scope = CoroutineScope::create(dispatcher);
    std::vector<std::string> steps;
    scope.launch([&]() -> Task<void> {
        co_await ensureActive();
        steps.push_back("passed while active");
        auto job = co_await currentJob();
        // Cancels its own job while running. No wait is registered, so nothing is posted and the
        // task goes on to the next check.
        job->cancel("stop");
        try {
            co_await ensureActive();
            steps.push_back("passed while cancelled");
        } catch (const CancellationException& cancelled) {
            steps.push_back("threw " + cancelled.reason());
        }
    });
    dispatcher.runAll();
    EXPECT_EQ(steps, (std::vector<std::string>{"passed while active", "threw stop"}));
}

TEST(SwitchTo, MovesTheRestOfTheTaskAndItsLaterResumptionsToTheTarget) {
    ManualDispatcher origin;
    ManualDispatcher target;
    auto scope = CoroutineScope::create(origin);
    bool cancelled = false;
    scope.launch([&]() -> Task<void> {
        co_await switchTo(target);
        try {
            co_await awaitCancellation();
        } catch (const CancellationException&) {
            cancelled = true;
        }
    });
    origin.runAll();
    // The switch posted the rest of the task to target and left nothing on origin.
    EXPECT_EQ(target.pending(), 1u) << "a switch always dispatches";
    target.runAll();

    // The wait began after the switch, so its cancellation resumption goes to target and not to
    // the scope's dispatcher.
    scope.cancel();
    EXPECT_EQ(origin.pending(), 0u);
    EXPECT_EQ(target.pending(), 1u);
    target.runAll();
    EXPECT_TRUE(cancelled);
}

TEST(SwitchTo, ATaskCancelledWhileItsSwitchIsQueuedEndsThere) {
    ManualDispatcher origin;
    ManualDispatcher target;
    auto scope = CoroutineScope::create(origin);
    bool continued = false;
    scope.launch([&]() -> Task<void> {
        co_await switchTo(target);
        continued = true;
    });
    origin.runAll();
    // Cancelled while the switch's resumption is queued on target; running it ends the task
    // instead of continuing past the switch.
    scope.cancel();
    target.runAll();
    EXPECT_FALSE(continued);
}

TEST(Delay, ResumesOnTheMainContextOnceDue) {
    auto scope = CoroutineScope::create();
    bool done = false;
    scope.launch([&]() -> Task<void> {
        co_await delay(5ms);
        done = true;
    });
    // Runs the real main loop, giving up after 5s rather than hanging.
    EXPECT_TRUE(testing::runUntil([&] { return done; }, 5s));
}

TEST(Job, CancelHandlersRunOnceAndRegistrationsUnregister) {
    auto job = Job::create();
    int kept = 0;
    int dropped = 0;
    auto keep = job->onCancel([&] { ++kept; });
    { auto drop = job->onCancel([&] { ++dropped; }); }
    job->cancel("first");
    // Ignored, so the first reason stays.
    job->cancel("second");
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(job->cancellationReason(), "first");

    int late = 0;
    auto lateRegistration = job->onCancel([&] { ++late; });
    EXPECT_EQ(late, 1) << "called at once on a cancelled job";
    EXPECT_TRUE(Job::create(job)->isCancelled()) << "a child of a cancelled job starts cancelled";
}

// Children leave their parent's list as they complete or go, so its cancellation reaches, in the
// order they were made, exactly those still pending, and nothing of a child outlives the parent's
// cancellation or the parent itself.
TEST(Job, CancellingAParentReachesThePendingChildrenInTheOrderTheyWereMade) {
    auto parent = Job::create();
    std::vector<int> cancelled;
    std::vector<std::shared_ptr<Job>> children;
    std::vector<CancelRegistration> registrations;
    const auto addChild = [&] {
        const int index = static_cast<int>(children.size());
        children.push_back(Job::create(parent));
        registrations.push_back(children.back()->onCancel([&cancelled, index] { cancelled.push_back(index); }));
    };
    for (int i = 0; i < 5; ++i) addChild();
    children[1]->complete();
    registrations[3] = {};
    children[3].reset();
    addChild();

    // Trace: children 0 to 4 are listed; 1 completes and leaves; 3 loses its registration and is
    // destroyed, which erases it; 5 joins at the end. The cancel therefore runs handlers 0, 2, 4
    // and 5, in that order.
    parent->cancel("parent left");
    EXPECT_EQ(cancelled, (std::vector<int>{0, 2, 4, 5}));
    EXPECT_FALSE(children[1]->isCancelled());
    EXPECT_EQ(children[5]->cancellationReason(), "parent left");

    // The parent's cancel already took these off its list, so completing or destroying them must
    // not touch it.
    children[0]->complete();
    children[2].reset();
    // The temporary parent dies at once, so the orphan finds no parent to leave when it completes.
    auto orphan = Job::create(Job::create());
    orphan->complete();
    // The parent goes first here; the children destroyed next find no list to leave.
    parent.reset();
    children.clear();
}

TEST(Job, CompletionEndsActivityAndLaterCancelsHaveNoEffect) {
    auto job = Job::create();
    int completions = 0;
    job->invokeOnCompletion([&] { ++completions; });
    job->complete();
    // A completed job ignores cancel and stays uncancelled.
    job->cancel();
    // Runs at once on a completed job, bringing completions to 2.
    job->invokeOnCompletion([&] { ++completions; });
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(job->isActive());
    EXPECT_FALSE(job->isCancelled());
}

}  // namespace
}  // namespace platform::coroutines
