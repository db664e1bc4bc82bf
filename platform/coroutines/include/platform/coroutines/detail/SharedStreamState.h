#pragma once
// The state behind a shared stream.
//
// Values are numbered in emission order. `values_` holds the values numbered [head_, end()): those
// some listener has yet to take plus the replay window (the last `replay` values). Each listener
// keeps the number of the next value it takes. A listener is "behind" by end() - next. A waiting
// sender's value stays in its suspended frame until it is delivered, so a sender costs the queue
// two pointers however large its value.
//
// Invariants, true whenever control leaves this class:
// - values_ holds exactly the replay window and everything a listener has yet to take.
// - With Suspend, no listener is behind by more than the capacity (replay + extra buffer, at
//   least one), and waiting senders wait only while one is behind by the full capacity: so the
//   front sender is always blocked, and a new sender queues behind waiting ones (FIFO).
// - A waiting listener is never behind: were a value there for it, it would have been woken.
//
// Every operation changes the state first, then collects the waits it ended, then wakes them.
// Waking only posts resumptions to dispatchers, so no woken coroutine ever sees this structure
// half-updated. Single-threaded (GLib main context's thread); nothing locks.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <list>
#include <optional>
#include <utility>
#include <vector>

#include "platform/coroutines/detail/Suspension.h"

namespace platform::coroutines {

enum class Overflow { Suspend, DropOldest, DropLatest };

namespace detail {

template <class T>
class SharedStreamState {
public:
    struct Listener {
        std::uint64_t next;
        Suspension* waiting = nullptr;
    };
    struct Sender {
        T* value;  // in the waiting sender's frame
        Suspension* waiting;
    };
    using ListenerId = typename std::list<Listener>::iterator;
    using SenderId = typename std::list<Sender>::iterator;

    SharedStreamState(int replay, int extraBufferCapacity, Overflow onBufferOverflow)
        : replay_(std::max(replay, 0)),
          capacity_(std::max(replay_ + std::max(extraBufferCapacity, 0), 1)),
          overflow_(onBufferOverflow) {}

    int subscriptionCount() const { return static_cast<int>(listeners_.size()); }
    std::vector<T> replayCache() const { return {values_.begin() + (values_.size() - replayCount()), values_.end()}; }

    // Delivers at once when the rules allow (moving from `value`); false when the sender must wait.
    bool tryEmit(T& value) {
        if (overflow_ == Overflow::Suspend && (!senders_.empty() || !hasRoom())) return false;
        if (overflow_ != Overflow::DropLatest || hasRoom()) append(std::move(value));
        settleAndWake();
        return true;
    }
    // `value` must stay where it is until the sender is woken or withdraws.
    SenderId enqueue(T& value, Suspension& waiting) { return senders_.insert(senders_.end(), Sender{&value, &waiting}); }
    // A cancelled sender delivers nothing.
    void withdraw(SenderId sender) { senders_.erase(sender); }

    ListenerId subscribe() { return listeners_.insert(listeners_.end(), Listener{replayStart()}); }
    void unsubscribe(ListenerId listener) {
        listeners_.erase(listener);
        settleAndWake();
    }
    std::optional<T> take(ListenerId listener) {
        if (listener->next >= end()) return std::nullopt;
        T value = values_[listener->next - head_];
        ++listener->next;
        settleAndWake();
        return value;
    }
    void awaitValue(ListenerId listener, Suspension& waiting) { listener->waiting = &waiting; }
    void stopAwaiting(ListenerId listener) { listener->waiting = nullptr; }

private:
    std::uint64_t end() const { return head_ + values_.size(); }
    std::size_t replayCount() const { return std::min<std::size_t>(replay_, values_.size()); }
    std::uint64_t replayStart() const { return end() - replayCount(); }
    std::uint64_t slowest() const {
        std::uint64_t result = end();
        for (const auto& listener : listeners_) result = std::min(result, listener.next);
        return result;
    }
    bool hasRoom() const { return end() - slowest() < static_cast<std::uint64_t>(capacity_); }

    void append(T value) {
        values_.push_back(std::move(value));
        if (overflow_ != Overflow::DropOldest) return;
        for (auto& listener : listeners_) {
            if (end() - listener.next > static_cast<std::uint64_t>(capacity_)) listener.next = end() - capacity_;
        }
    }

    void settleAndWake() {
        std::vector<Suspension*> toWake;
        while (!senders_.empty() && hasRoom()) {
            append(std::move(*senders_.front().value));
            toWake.push_back(senders_.front().waiting);
            senders_.pop_front();
        }
        for (auto& listener : listeners_) {
            if (listener.waiting && listener.next < end()) toWake.push_back(std::exchange(listener.waiting, nullptr));
        }
        const std::uint64_t newHead = std::min(slowest(), replayStart());
        while (head_ < newHead) {
            values_.pop_front();
            ++head_;
        }
        for (auto* waiting : toWake) waiting->wake();
    }

    const int replay_;
    const int capacity_;
    const Overflow overflow_;
    std::deque<T> values_;
    std::uint64_t head_ = 0;
    std::list<Listener> listeners_;
    std::list<Sender> senders_;
};

}  // namespace detail
}  // namespace platform::coroutines
