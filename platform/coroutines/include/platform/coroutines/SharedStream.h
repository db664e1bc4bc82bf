#pragma once
// A hot stream shared by any number of listeners, with a replay window. Copies share one stream.
//
// With Suspend on overflow a sender waits while some listener is behind by the whole capacity
// (replay + extra buffer, at least one); waiting senders deliver in the order they began to wait,
// and a sender cancelled while waiting delivers nothing. With no listener a sender never waits:
// the value joins the replay window, pushing out the oldest. DropOldest makes slow listeners skip
// their oldest values instead; DropLatest drops the new value. Nothing clears the replay window.
#include <memory>
#include <utility>
#include <vector>

#include "platform/coroutines/Task.h"
#include "platform/coroutines/detail/SharedStreamState.h"
#include "platform/coroutines/detail/Suspension.h"

namespace platform::coroutines {

template <class T>
class SharedStream {
    using State = detail::SharedStreamState<T>;

public:
    // A listener: first the replay window, then every later value. Destroy it only while no
    // next() is pending (a cancelled next() is no longer pending once it has resumed).
    class Subscription {
    public:
        Subscription(Subscription&& other) noexcept
            : state_(std::move(other.state_)), listener_(other.listener_) {}
        Subscription& operator=(Subscription&& other) noexcept {
            if (this != &other) {
                release();
                state_ = std::move(other.state_);
                listener_ = other.listener_;
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { release(); }

        // The next value for this listener; waits without holding a thread.
        Task<T> next() { return nextOf(state_, listener_); }

    private:
        friend class SharedStream;
        explicit Subscription(std::shared_ptr<State> state)
            : state_(std::move(state)), listener_(state_->subscribe()) {}
        void release() {
            if (state_) std::exchange(state_, nullptr)->unsubscribe(listener_);
        }

        std::shared_ptr<State> state_;
        typename State::ListenerId listener_;
    };

    SharedStream(int replay = 0, int extraBufferCapacity = 0,
                               Overflow onBufferOverflow = Overflow::Suspend)
        : state_(std::make_shared<State>(replay, extraBufferCapacity, onBufferOverflow)) {}

    // Waits while the rules require; cancellable while waiting.
    Task<void> emit(T value) { return emitTo(state_, std::move(value)); }
    int subscriptionCount() const { return state_->subscriptionCount(); }
    std::vector<T> replayCache() const { return state_->replayCache(); }
    Subscription subscribe() { return Subscription(state_); }

private:
    struct SendAwaiter {
        State& state;
        T& value;  // the emitting frame's, which outlives the wait
        typename State::SenderId sender{};
        detail::Suspension suspension;

        bool await_ready() const noexcept { return false; }
        template <detail::ContextPromise P>
        void await_suspend(std::coroutine_handle<P> coroutine) {
            sender = state.enqueue(value, suspension);
            suspension.begin(coroutine, [this] { state.withdraw(sender); });
        }
        void await_resume() { suspension.end(); }
    };

    struct ValueAwaiter {
        State& state;
        typename State::ListenerId listener;
        detail::Suspension suspension;

        bool await_ready() const noexcept { return false; }
        template <detail::ContextPromise P>
        void await_suspend(std::coroutine_handle<P> coroutine) {
            state.awaitValue(listener, suspension);
            suspension.begin(coroutine, [this] { state.stopAwaiting(listener); });
        }
        void await_resume() { suspension.end(); }
    };

    static Task<void> emitTo(std::shared_ptr<State> state, T value) {
        if (state->tryEmit(value)) co_return;
        co_await SendAwaiter{*state, value, {}, {}};
    }

    static Task<T> nextOf(std::shared_ptr<State> state, typename State::ListenerId listener) {
        while (true) {
            if (auto value = state->take(listener)) co_return std::move(*value);
            co_await ValueAwaiter{*state, listener, {}};
        }
    }

    std::shared_ptr<State> state_;
};

}  // namespace platform::coroutines
