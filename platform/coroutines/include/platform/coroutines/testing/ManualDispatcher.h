#pragma once
// A dispatcher that only queues; the test decides when queued work runs.
#include <cstddef>
#include <deque>
#include <functional>

#include "platform/coroutines/Dispatcher.h"

namespace platform::coroutines::testing {

class ManualDispatcher : public Dispatcher {
public:
    void dispatch(std::function<void()> work) override { queue_.push_back(std::move(work)); }
    std::size_t pending() const { return queue_.size(); }
    // Runs the oldest queued work; false when nothing was queued.
    bool runNext();
    // Runs queued work, including work queued meanwhile, until the queue is empty.
    void runAll();

private:
    std::deque<std::function<void()>> queue_;
};

}  // namespace platform::coroutines::testing
