/*
 * Tests effect tasks started from composition. They begin only after apply, on the loop that
 * runUntilIdle drains, restart when a key changes, and are cancelled with the place-left reason
 * when their place leaves. The fixture disposes the composition and drains the loop on teardown,
 * so pending cancellations run while the event log still exists.
 */
#include "platform/ui/Effects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestTree.h"
#include "platform/coroutines/Cancellation.h"
#include "platform/coroutines/testing/RunLoop.h"
#include "platform/ui/Composition.h"
#include "platform/ui/Remember.h"
#include "platform/ui/State.h"

namespace platform::ui {
namespace {

using coroutines::testing::runUntilIdle;
using testing::Events;
using testing::TestNode;
using testing::Witness;
using ::testing::ElementsAre;

class EffectsTest : public ::testing::Test {
protected:
    ~EffectsTest() override {
        composition.dispose();
        runUntilIdle();
    }

    // An effect that logs its start and how it ended, then waits until cancelled.
    std::function<coroutines::Task<void>()> waiting(std::string name) {
        // Logs its start, waits until cancelled, logs the reason, then rethrows so the task ends
        // as cancelled.
        return [this, name]() -> coroutines::Task<void> {
            events.push_back("start " + name);
            try {
                co_await coroutines::awaitCancellation();
            } catch (const coroutines::CancellationException& cancelled) {
                events.push_back("cancel " + name + ": " + cancelled.reason());
                throw;
            }
        };
    }

    Events events;
    Composition composition{std::make_shared<TestNode>("root")};
};

TEST_F(EffectsTest, StartsAfterApplyOnTheMainDispatcher) {
    composition.setContent([&] {
        EffectTask(keys(1), waiting("e"));
        remember([&] { return Witness("later sibling", events); });
    });
    // The effect has not started when setContent returns, though the remember placed after it has
    // already run.
    EXPECT_THAT(events, ElementsAre("remember later sibling"));

    runUntilIdle();
    EXPECT_THAT(events, ElementsAre("remember later sibling", "start e"));
}

TEST_F(EffectsTest, RestartsWhenAKeyChangesCancellingTheOldTaskFirst) {
    MutableState<int> key(1);
    MutableState<int> unrelated(0);
    composition.setContent([&] {
        unrelated.get();
        int k = key.get();
        EffectTask(keys(k), waiting(std::to_string(k)));
    });
    runUntilIdle();

    // An unrelated rerun keeps the running task. Changing the key cancels task 1 before task 2
    // starts.
    unrelated.set(1);
    composition.runFrame();
    runUntilIdle();
    key.set(2);
    composition.runFrame();
    runUntilIdle();

    EXPECT_THAT(events, ElementsAre("start 1", "cancel 1: The place left the UI", "start 2"));
}

TEST_F(EffectsTest, IsCancelledWhenItsPlaceLeavesAndNeverRunsAfter) {
    MutableState<bool> show(true);
    int ticks = 0;
    composition.setContent([&] {
        if (show.get())
            EffectTask(keys(), [&]() -> coroutines::Task<void> {
                try {
                    for (;;) {
                        ++ticks;
                        co_await coroutines::delay(std::chrono::milliseconds(1));
                    }
                } catch (const coroutines::CancellationException& cancelled) {
                    events.push_back(cancelled.reason());
                    throw;
                }
            });
    });
    runUntilIdle();

    show.set(false);
    composition.runFrame();
    runUntilIdle();
    int ticksAtLeave = ticks;
    // Runs the loop for 20 ms; ticks must not rise after the cancellation.
    coroutines::testing::runUntil([] { return false; }, std::chrono::milliseconds(20));

    EXPECT_THAT(events, ElementsAre(placeLeftReason));
    EXPECT_EQ(ticks, ticksAtLeave);
}

TEST_F(EffectsTest, APlaceLeavingBeforeItsEffectBeganNeverRunsIt) {
    MutableState<bool> show(true);
    composition.setContent([&] {
        if (show.get()) EffectTask(keys(), waiting("never"));
    });
    // The place leaves before the loop ever runs, so the effect never starts and logs nothing.
    show.set(false);
    composition.runFrame();
    runUntilIdle();
    EXPECT_TRUE(events.empty());
}

TEST_F(EffectsTest, ARememberedScopeIsStableAndCancelledWhenItsPlaceLeaves) {
    MutableState<bool> show(true);
    MutableState<int> tick(0);
    std::vector<coroutines::CoroutineScope> scopes;
    composition.setContent([&] {
        if (show.get())
            restartableGroup(std::source_location::current(), [&] {
                tick.get();
                scopes.push_back(rememberTaskScope());
            });
    });
    scopes.front().launch(waiting("task"));
    runUntilIdle();

    tick.set(1);
    composition.runFrame();
    ASSERT_EQ(scopes.size(), 2u);
    // The rerun gets back the same scope, still active. Leaving the place later cancels it and its
    // launched task with the place-left reason.
    EXPECT_EQ(scopes[0], scopes[1]);
    EXPECT_TRUE(scopes[0].isActive());

    show.set(false);
    composition.runFrame();
    runUntilIdle();
    EXPECT_FALSE(scopes[0].isActive());
    EXPECT_THAT(events, ElementsAre("start task", "cancel task: The place left the UI"));
}

}  // namespace
}  // namespace platform::ui
