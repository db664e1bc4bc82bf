/*
 * A Task owns its coroutine frame from creation to destruction, and the frame stays suspended
 * until the Task is awaited. Awaiting attaches the awaiting coroutine and that coroutine's context
 * to the promise, then transfers straight into the body. At the end, FinalAwaiter transfers back
 * to that continuation. The awaiter then reads the stored value or rethrows the stored exception.
 * The frame itself is freed only when the Task object goes away.
 */
#pragma once
// A lazy task: its body starts when it is awaited and hands control straight back to the awaiter
// when it ends (symmetric transfer), so chains of tasks that complete at once never grow the stack.
// The task shares its awaiter's context (job and dispatcher).
#include <cassert>
#include <concepts>
#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

#include "platform/coroutines/CoroutineContext.h"
#include "platform/coroutines/detail/LiveFrames.h"

namespace platform::coroutines {

template <class T = void>
class [[nodiscard]] Task;

namespace detail {

// Every awaitable of this runtime reaches the current job and dispatcher through this.
template <class P>
concept ContextPromise = requires(P& promise) {
    { promise.context() } -> std::same_as<CoroutineContext&>;
};

// Deriving from LiveFrame counts each task frame in liveFrameCount for as long as it exists.
class TaskPromiseBase : LiveFrame {
public:
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> finished) noexcept {
            // The handle returned here resumes the awaiter, so the finished frame stays suspended
            // at its final point until the Task destroys it.
            return finished.promise().continuation_;
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    // The exception is kept rather than propagated and is rethrown by takeResult in the awaiter's
    // frame.
    void unhandled_exception() noexcept { exception_ = std::current_exception(); }
    // context_ stays null until attach runs, so context() is valid only once the task has been
    // awaited.
    CoroutineContext& context() { return *context_; }

    void attach(std::coroutine_handle<> continuation, CoroutineContext& context) {
        continuation_ = continuation;
        context_ = &context;
    }

protected:
    void rethrowIfFailed() {
        if (exception_) std::rethrow_exception(exception_);
    }

private:
    std::coroutine_handle<> continuation_;
    CoroutineContext* context_ = nullptr;
    std::exception_ptr exception_;
};

template <class T>
class TaskPromise : public TaskPromiseBase {
public:
    Task<T> get_return_object();
    void return_value(T value) { value_.emplace(std::move(value)); }
    T takeResult() {
        rethrowIfFailed();
        return std::move(*value_);
    }

private:
    std::optional<T> value_;
};

template <>
class TaskPromise<void> : public TaskPromiseBase {
public:
    Task<void> get_return_object();
    void return_void() {}
    void takeResult() { rethrowIfFailed(); }
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;

    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { destroy(); }

    struct Awaiter {
        std::coroutine_handle<promise_type> task;
        bool await_ready() const noexcept { return false; }
        template <detail::ContextPromise P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> awaiting) noexcept {
            // Awaiting the same task a second time would re-enter a frame that is finished or
            // still running.
            assert(task && !task.done() && "a task is awaited once");
            // attach must come before the transfer, because the body reads the continuation and
            // context from its first suspension onward.
            task.promise().attach(awaiting, awaiting.promise().context());
            return task;
        }
        T await_resume() { return task.promise().takeResult(); }
    };
    Awaiter operator co_await() noexcept { return Awaiter{handle_}; }

private:
    friend promise_type;
    explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    void destroy() {
        // The handle is cleared before destroy(), so a moved-from or destroyed Task never frees a
        // frame twice.
        if (handle_) std::exchange(handle_, {}).destroy();
    }

    std::coroutine_handle<promise_type> handle_;
};

namespace detail {
template <class T>
Task<T> TaskPromise<T>::get_return_object() {
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() {
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}
}  // namespace detail

}  // namespace platform::coroutines
