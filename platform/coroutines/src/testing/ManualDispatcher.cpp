/*
 * Runs queued work one item at a time, oldest first, when the test asks.
 */
#include "platform/coroutines/testing/ManualDispatcher.h"

namespace platform::coroutines::testing {

bool ManualDispatcher::runNext() {
    if (queue_.empty()) return false;
    // Taken out before it runs, so work that dispatches more just appends.
    auto work = std::move(queue_.front());
    queue_.pop_front();
    work();
    return true;
}

void ManualDispatcher::runAll() {
    while (runNext()) {
    }
}

}  // namespace platform::coroutines::testing
