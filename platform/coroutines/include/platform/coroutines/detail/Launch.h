#pragma once
// The root coroutine of a launched task. It owns the context that every task it awaits shares,
// owns the launched callable (so lambda captures outlive the task), completes its job at the end
// and then frees its own frame.
#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/coroutines/CoroutineContext.h"
#include "platform/coroutines/Dispatcher.h"
#include "platform/coroutines/Job.h"
#include "platform/coroutines/Task.h"
#include "platform/coroutines/detail/LiveFrames.h"

namespace platform::coroutines::detail {

// Logs a failure other than cancellation at Error; the task it ended is the only one affected.
void reportEscapedException(std::exception_ptr failure);

struct Launched {
    struct promise_type : LiveFrame {
        CoroutineContext context_;

        Launched get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept {
            context_.job->complete();
            return {};
        }
        void return_void() {}
        void unhandled_exception() noexcept { reportEscapedException(std::current_exception()); }
        CoroutineContext& context() { return context_; }
    };
    std::coroutine_handle<promise_type> handle;
};

template <class F>
Launched runLaunched(F body) {
    co_await body();
}

// Hands the start to the dispatcher; a job cancelled before then never runs the body.
inline void start(Launched launched, std::shared_ptr<Job> job, Dispatcher& dispatcher) {
    auto coroutine = launched.handle;
    coroutine.promise().context_ = CoroutineContext{job, &dispatcher};
    dispatcher.dispatch([coroutine, job = std::move(job)] {
        if (!job->isCancelled()) {
            coroutine.resume();
            return;
        }
        coroutine.destroy();
        job->complete();
    });
}

}  // namespace platform::coroutines::detail
