#pragma once
// Awaitables usable inside any Task. Cancellation is cooperative: a task suspended in one of these
// is resumed, through its dispatcher, with CancellationException when its job is cancelled.
#include <chrono>
#include <coroutine>
#include <glib.h>
#include <memory>

#include "platform/coroutines/Dispatcher.h"
#include "platform/glib/Owned.h"
#include "platform/coroutines/Job.h"
#include "platform/coroutines/Task.h"
#include "platform/coroutines/detail/Suspension.h"

namespace platform::coroutines {

namespace detail {

// Reads the awaiting task's job without suspending it.
struct JobPeek {
    std::shared_ptr<Job> job;
    bool await_ready() const noexcept { return false; }
    template <ContextPromise P>
    bool await_suspend(std::coroutine_handle<P> coroutine) {
        job = coroutine.promise().context().job;
        return false;
    }
};

struct EnsureActiveAwaiter : JobPeek {
    void await_resume() const {
        if (job && job->isCancelled()) throw cancellationOf(*job);
    }
};

struct CurrentJobAwaiter : JobPeek {
    std::shared_ptr<Job> await_resume() { return std::move(job); }
};

struct SwitchAwaiter {
    Dispatcher* target;
    std::shared_ptr<Job> job;
    bool await_ready() const noexcept { return false; }
    template <ContextPromise P>
    void await_suspend(std::coroutine_handle<P> coroutine) {
        auto& context = coroutine.promise().context();
        context.dispatcher = target;
        job = context.job;
        target->dispatch([coroutine] { coroutine.resume(); });
    }
    // A job cancelled while the switch was queued ends the task right there.
    void await_resume() const {
        if (job && job->isCancelled()) throw cancellationOf(*job);
    }
};

struct CancellationAwaiter {
    Suspension suspension;
    bool await_ready() const noexcept { return false; }
    template <ContextPromise P>
    void await_suspend(std::coroutine_handle<P> coroutine) {
        suspension.begin(coroutine);
    }
    void await_resume() { suspension.end(); }
};

class DelayAwaiter {
public:
    explicit DelayAwaiter(std::chrono::milliseconds duration) : duration_(duration) {}
    DelayAwaiter(const DelayAwaiter&) = delete;
    DelayAwaiter& operator=(const DelayAwaiter&) = delete;
    ~DelayAwaiter();

    bool await_ready() const noexcept { return false; }
    template <ContextPromise P>
    void await_suspend(std::coroutine_handle<P> coroutine) {
        start(coroutine, coroutine.promise().context());
    }
    void await_resume() { suspension_.end(); }

private:
    void start(std::coroutine_handle<> coroutine, CoroutineContext& context);
    void stopTimer();

    std::chrono::milliseconds duration_;
    glib::Owned<GSource> timer_;
    Suspension suspension_;
};

}  // namespace detail

// Throws CancellationException when the current job is cancelled; never suspends.
inline detail::EnsureActiveAwaiter ensureActive() { return {}; }
// Yields the current job.
inline detail::CurrentJobAwaiter currentJob() { return {}; }
// Resumes the rest of the task on `dispatcher` (always dispatching) and keeps it there.
inline detail::SwitchAwaiter switchTo(Dispatcher& dispatcher) { return {&dispatcher, nullptr}; }
// Suspends until the job is cancelled, then throws.
inline detail::CancellationAwaiter awaitCancellation() { return {}; }
// Waits on a GLib timeout of the default main context.
inline detail::DelayAwaiter delay(std::chrono::milliseconds duration) { return detail::DelayAwaiter(duration); }

}  // namespace platform::coroutines
