/*
 * Drives a replay-1 suspending SharedStream through scripted scenarios, each a list of steps that
 * StreamScript runs on a ManualDispatcher. After each scenario it checks that no coroutine frame
 * is left. Senders and takers are separate tasks in one scope, so cancelling the scope at the end
 * of a script ends any that still wait. Further tests check the subscription count and the
 * DropOldest overflow mode.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/coroutines/CoroutineScope.h"
#include "platform/coroutines/SharedStream.h"
#include "platform/coroutines/testing/LiveFrames.h"
#include "platform/coroutines/testing/ManualDispatcher.h"

namespace platform::coroutines {
namespace {

using testing::liveCoroutineFrames;
using testing::ManualDispatcher;

// Drives one stream with replay 1, no extra buffer and Suspend through a script. Every step runs
// the dispatcher until nothing is left to do, so each check sees the settled outcome.
//   emit V            a new task emits V (each V names one sender)
//   cancel-sender V   cancels the sender of V
//   listen L          listener L subscribes
//   take L            a new task of L takes L's next value
//   drop L            cancels L's pending take, then destroys its subscription
//   sent V...         the senders whose emit returned, in the order they returned
//   got L V...        what L has received, in order
//   replay V...       the stream's replay cache
class StreamScript {
public:
    void run(const std::vector<std::string>& script) {
        for (const auto& line : script) {
            // Names the script line in every failure reported while this step runs.
            SCOPED_TRACE(line);
            std::istringstream words(line);
            std::string verb;
            std::string name;
            words >> verb;
            std::vector<int> values;
            // Only these verbs carry a listener name; all remaining words are read as integers.
            if (verb == "listen" || verb == "take" || verb == "drop" || verb == "got") words >> name;
            for (int value; words >> value;) values.push_back(value);
            step(verb, name, values);
            // Settles every resumption the step caused before the next line checks anything.
            dispatcher.runAll();
        }
        // Ends takes and sends that still wait and runs their cancellation, so their frames end
        // before the subscriptions go.
        scope.cancel();
        dispatcher.runAll();
        // Destroys the subscriptions while the stream still exists.
        listeners.clear();
    }

private:
    struct Listener {
        // Optional, so drop can destroy the subscription while received stays available to check.
        std::optional<SharedStream<int>::Subscription> subscription;
        // The job of the last take, kept so drop can cancel it.
        std::shared_ptr<Job> pendingTake;
        std::vector<int> received;
    };

    void step(const std::string& verb, const std::string& name, const std::vector<int>& values) {
        if (verb == "emit") {
            const int value = values.at(0);
            // Keyed by value, so a script needs distinct emitted values for each to name one
            // sender.
            senders[value] = scope.launch([this, value]() -> Task<void> {
                co_await stream.emit(value);
                sent.push_back(value);
            });
        } else if (verb == "cancel-sender") {
            senders.at(values.at(0))->cancel();
        } else if (verb == "listen") {
            listeners[name].subscription.emplace(stream.subscribe());
        } else if (verb == "take") {
            auto& listener = listeners.at(name);
            // Enforces the script's rule of one take at a time, not a limit of the stream.
            ASSERT_FALSE(listener.pendingTake && listener.pendingTake->isActive()) << "one take at a time";
            // Captures the Listener by reference; std::map keeps element addresses stable as
            // others are added.
            listener.pendingTake = scope.launch([&listener]() -> Task<void> {
                listener.received.push_back(co_await listener.subscription->next());
            });
        } else if (verb == "drop") {
            auto& listener = listeners.at(name);
            if (listener.pendingTake) listener.pendingTake->cancel();
            // Lets the cancelled take resume and leave next before its subscription is destroyed.
            dispatcher.runAll();
            listener.subscription.reset();
        } else if (verb == "sent") {
            // Compares the order in which emits returned, not the order in which they began.
            EXPECT_EQ(sent, values);
        } else if (verb == "got") {
            EXPECT_EQ(listeners.at(name).received, values);
        } else if (verb == "replay") {
            EXPECT_EQ(stream.replayCache(), values);
        } else {
            FAIL() << "unknown step " << verb;
        }
    }

    ManualDispatcher dispatcher;
    CoroutineScope scope = CoroutineScope::create(dispatcher);
    // One held value, no extra buffer and Suspend: the scripts expect an emit to wait while any
    // subscription has not taken the held value.
    SharedStream<int> stream{1, 0, Overflow::Suspend};
    std::map<int, std::shared_ptr<Job>> senders;
    std::vector<int> sent;
    std::map<std::string, Listener> listeners;
};

struct Scenario {
    std::string name;
    std::vector<std::string> script;
};

class SharedStreamWithReplayOne : public ::testing::TestWithParam<Scenario> {};

TEST_P(SharedStreamWithReplayOne, FollowsTheScript) {
    const long framesBefore = liveCoroutineFrames();
    StreamScript().run(GetParam().script);
    EXPECT_EQ(liveCoroutineFrames(), framesBefore) << "every task frame is gone once its scope ends";
}

// Two traces. WaitingSenders: 5 is sent with no listener and held; A subscribes without taking, so
// 1, 9 and 3 wait; each take frees the slot for the oldest waiter, giving A 5 1 9 3.
// ListenerDropped: B has taken 0 and waits; A never took 0, so emit 1 waits; dropping A leaves
// only B, which has taken, so 1 goes out and B receives it.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, SharedStreamWithReplayOne,
    ::testing::Values(
        Scenario{"WithoutListenersEmitsReplaceTheHeldValueAndNeverWait",
                 {"emit 1", "emit 2", "emit 3", "sent 1 2 3", "replay 3",
                  "listen A", "take A", "take A", "got A 3", "emit 4", "got A 3 4"}},
        Scenario{"ANewListenerGetsNothingUntilTheFirstEmit",
                 {"listen A", "take A", "got A", "replay", "emit 1", "sent 1", "got A 1"}},
        Scenario{"ANewListenerGetsTheHeldValueThenLaterOnesInOrder",
                 {"emit 1", "listen A", "take A", "got A 1", "emit 2", "take A", "emit 3", "take A",
                  "got A 1 2 3", "listen B", "take B", "got B 3", "take B", "emit 4", "got B 3 4"}},
        Scenario{"AnEmitWaitsWhileAListenerHasNotTakenTheHeldValue",
                 {"emit 1", "listen A", "emit 2", "sent 1", "replay 1", "take A", "sent 1 2",
                  "replay 2", "take A", "got A 1 2"}},
        Scenario{"TwoListenersEachGetEverythingAndEmitsWaitForTheSlower",
                 {"listen A", "listen B", "take A", "take B", "emit 1", "got A 1", "got B 1", "emit 2",
                  "sent 1 2", "emit 3", "take A", "sent 1 2", "got A 1 2", "take A", "sent 1 2",
                  "take B", "sent 1 2 3", "take B", "got A 1 2 3", "got B 1 2 3"}},
        Scenario{"WaitingSendersDeliverInTheOrderTheyBeganToWait",
                 {"emit 5", "listen A", "emit 1", "emit 9", "emit 3", "sent 5", "take A", "take A",
                  "take A", "take A", "got A 5 1 9 3", "sent 5 1 9 3"}},
        Scenario{"ASenderCancelledWhileWaitingDeliversNothing",
                 {"emit 0", "listen A", "emit 1", "emit 2", "cancel-sender 1", "sent 0", "take A",
                  "take A", "take A", "got A 0 2", "sent 0 2", "replay 2"}},
        Scenario{"AListenerDroppedWhileSendersWaitReleasesThem",
                 {"emit 0", "listen A", "listen B", "take B", "take B", "emit 1", "sent 0",
                  "drop A", "sent 0 1", "got B 0 1"}},
        Scenario{"OnlyTheListenerStillBehindHoldsSendersBack",
                 {"listen A", "listen B", "take A", "emit 1", "sent 1", "got A 1", "emit 2", "sent 1",
                  "take A", "drop A", "got A 1", "sent 1", "drop B", "sent 1 2", "replay 2"}},
        Scenario{"NothingClearsTheHeldValue",
                 {"emit 1", "listen A", "take A", "drop A", "replay 1", "listen B", "take B",
                  "got B 1", "emit 2", "listen C", "emit 3", "cancel-sender 3", "drop C", "drop B",
                  "replay 2", "listen D", "take D", "got D 2"}}),
    [](const auto& info) { return info.param.name; });

TEST(SharedStream, SubscriptionsAreCountedUntilDestroyed) {
    SharedStream<int> stream(1);
    {
        auto first = stream.subscribe();
        // The moved-from subscription no longer counts, so two objects give a count of 1.
        auto second = std::move(first);
        EXPECT_EQ(stream.subscriptionCount(), 1);
    }
    // Both are destroyed at the end of the block.
    EXPECT_EQ(stream.subscriptionCount(), 0);
}

TEST(SharedStream, DropOldestKeepsTheNewestAndNeverWaits) {
    ManualDispatcher dispatcher;
    auto scope = CoroutineScope::create(dispatcher);
    // Replay 1 plus 1 extra leaves room for two values: 1 and 2 fill it, 3 drops 1, 4 drops 2, so
    // the subscriber gets 3 then 4.
    SharedStream<int> stream(1, 1, Overflow::DropOldest);
    auto subscription = stream.subscribe();
    std::vector<int> received;
    scope.launch([&]() -> Task<void> {
        // No emit waits, so one task can emit all four and then take.
        for (int value = 1; value <= 4; ++value) co_await stream.emit(value);
        for (int i = 0; i < 2; ++i) received.push_back(co_await subscription.next());
    });
    dispatcher.runAll();
    EXPECT_EQ(received, (std::vector<int>{3, 4}));
}

}  // namespace
}  // namespace platform::coroutines
