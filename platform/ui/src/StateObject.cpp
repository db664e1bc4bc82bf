/*
 * Links state objects and their readers in both directions and keeps track of this thread's
 * current reader. A reader drops its links when it unsubscribes or is destroyed. A destroyed state
 * removes itself from every reader and tells each one.
 */
#include "platform/ui/State.h"

namespace platform::ui::detail {

namespace {
thread_local StateReader* current = nullptr;
}

StateReader* currentReader() { return current; }

StateReader* exchangeCurrentReader(StateReader* reader) { return std::exchange(current, reader); }

StateReader::~StateReader() { unsubscribeAll(); }

void StateReader::subscribe(const StateObject& state) {
    // Only the first read of a state adds the back link; later reads of the same state change
    // nothing.
    if (reads_.insert(&state).second) state.readers_.insert(this);
}

void StateReader::unsubscribeAll() {
    for (const StateObject* state : reads_) state->readers_.erase(this);
    reads_.clear();
}

StateObject::~StateObject() {
    for (StateReader* reader : std::exchange(readers_, {})) {
        reader->reads_.erase(this);
        reader->onStateDestroyed(*this);
    }
}

void StateObject::notifyChanged() {
    // Collect first, then wake: a woken reader may subscribe or unsubscribe while we go.
    std::vector<StateReader*> toWake(readers_.begin(), readers_.end());
    // A reader unsubscribed by an earlier wake in this pass is skipped.
    for (StateReader* reader : toWake)
        if (readers_.contains(reader)) reader->onStateChanged();
}

}  // namespace platform::ui::detail
