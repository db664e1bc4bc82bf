#pragma once
// A state cell read as a stream of values, for tasks that follow it.
#include <concepts>
#include <memory>
#include <optional>

#include "platform/coroutines/Cancellation.h"
#include "platform/coroutines/Task.h"
#include "platform/coroutines/detail/Suspension.h"
#include "platform/ui/State.h"

namespace platform::ui {

template <class T>
class StateStream {
    // Telling a new value from the last one delivered needs ==; without it every call would yield the
    // same value again at once and a follower would spin.
    static_assert(std::equality_comparable<T>, "a state stream's value type needs operator==");

public:
    explicit StateStream(const MutableState<T>& cell) : watch_(std::make_shared<Watch>(cell)) {}

    // The first call yields the current value; each later one the next value that differs from the
    // last one delivered. Values written between two calls are skipped but for the latest.
    coroutines::Task<T> next() { return nextOf(watch_); }

private:
    struct Watch final : detail::StateReader {
        explicit Watch(const MutableState<T>& watched) : cell(&watched) { subscribe(watched); }
        void onStateChanged() override {
            if (waiting) std::exchange(waiting, nullptr)->wake();
        }
        void onStateDestroyed(const detail::StateObject&) override { cell = nullptr; }

        const MutableState<T>* cell;
        std::optional<T> delivered;
        coroutines::detail::Suspension* waiting = nullptr;
    };

    struct ChangeAwaiter {
        Watch& watch;
        coroutines::detail::Suspension suspension;

        bool await_ready() const noexcept { return false; }
        template <coroutines::detail::ContextPromise P>
        void await_suspend(std::coroutine_handle<P> coroutine) {
            watch.waiting = &suspension;
            suspension.begin(coroutine, [this] { watch.waiting = nullptr; });
        }
        void await_resume() { suspension.end(); }
    };

    static coroutines::Task<T> nextOf(std::shared_ptr<Watch> watch) {
        for (;;) {
            // A destroyed cell never changes again: wait for cancellation.
            if (!watch->cell) co_await coroutines::awaitCancellation();
            const T& now = watch->cell->peek();
            if (!watch->delivered || !detail::sameValue(now, *watch->delivered)) {
                watch->delivered = now;
                co_return now;
            }
            co_await ChangeAwaiter{*watch, {}};
        }
    }

    std::shared_ptr<Watch> watch_;
};

template <class T>
StateStream<T> streamOf(const MutableState<T>& cell) {
    return StateStream<T>(cell);
}

}  // namespace platform::ui
