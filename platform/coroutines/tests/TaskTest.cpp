/*
 * Checks that Task coroutines hand results and exceptions to the coroutine awaiting them, start
 * their body only when awaited, and run a long chain of tasks that finish at once without stack
 * growth. Each test launches a coroutine on a CoroutineScope bound to a ManualDispatcher, drains
 * the queued work with run(), then checks values captured by reference. Where the tests compare
 * liveCoroutineFrames() with framesBefore, they show that every frame made during the test was
 * destroyed.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/coroutines/CoroutineScope.h"
#include "platform/coroutines/Task.h"
#include "platform/coroutines/testing/LiveFrames.h"
#include "platform/coroutines/testing/ManualDispatcher.h"

namespace platform::coroutines {
namespace {

using testing::ManualDispatcher;
using testing::liveCoroutineFrames;

Task<int> answer() { co_return 42; }
Task<int> failing() {
    // The throw happens inside the coroutine body, and the first test expects it to surface at
    // co_await failing() in the caller.
    throw std::runtime_error("broken");
    co_return 0;
}
// The inner await yields 42, so this task's result is the text "43".
Task<std::string> nested() { co_return std::to_string(co_await answer() + 1); }
Task<void> completesAtOnce(long& counter) {
    ++counter;
    co_return;
}

class TaskTest : public ::testing::Test {
protected:
    void run() { dispatcher.runAll(); }
    ManualDispatcher dispatcher;
    CoroutineScope scope = CoroutineScope::create(dispatcher);
    // Members initialize in declaration order, so this count is taken after the scope has been
    // created.
    long framesBefore = liveCoroutineFrames();
};

TEST_F(TaskTest, ResultsAndExceptionsReachTheAwaiter) {
    std::string result;
    std::string failure;
    scope.launch([&]() -> Task<void> {
        result = co_await nested();
        try {
            co_await failing();
        } catch (const std::runtime_error& error) {
            failure = error.what();
        }
    });
    run();
    EXPECT_EQ(result, "43");
    EXPECT_EQ(failure, "broken");
    EXPECT_EQ(liveCoroutineFrames(), framesBefore);
}

TEST_F(TaskTest, IsLazyUntilAwaited) {
    long started = 0;
    scope.launch([&]() -> Task<void> {
        // Calling the coroutine only creates the task; its body, and so the increment, waits for
        // the co_await below.
        auto task = completesAtOnce(started);
        EXPECT_EQ(started, 0);
        co_await task;
        EXPECT_EQ(started, 1);
    });
    run();
    EXPECT_EQ(started, 1);
}

// Without symmetric transfer each synchronously completing task would add stack frames; a million of
// them overflow the stack, the sooner under the sanitizers.
TEST_F(TaskTest, LongChainsOfImmediateTasksDoNotGrowTheStack) {
    long counter = 0;
    scope.launch([&]() -> Task<void> {
        // A million awaits in a row; each task's frame must be freed after it completes for the
        // frame count below to match.
        for (int i = 0; i < 1'000'000; ++i) co_await completesAtOnce(counter);
    });
    run();
    EXPECT_EQ(counter, 1'000'000);
    EXPECT_EQ(liveCoroutineFrames(), framesBefore);
}

}  // namespace
}  // namespace platform::coroutines
