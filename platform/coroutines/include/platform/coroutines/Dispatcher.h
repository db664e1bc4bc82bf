#pragma once
#include <functional>

namespace platform::coroutines {

// Runs work later, never inline in dispatch().
class Dispatcher {
public:
    virtual ~Dispatcher();
    virtual void dispatch(std::function<void()> work) = 0;
};

// Posts to GLib's default main context; the work runs, in posting order, on the thread iterating
// it. Call dispatch() on that thread only: the queue is not locked.
Dispatcher& mainDispatcher();

}  // namespace platform::coroutines
