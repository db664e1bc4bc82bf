/*
 * Runs each wait as a small state machine. begin registers a cancel handler on the job, and either
 * that handler or wake leaves Waiting first and posts the resume to the saved dispatcher; the
 * other then finds the state changed and does nothing. end unregisters and throws when
 * cancellation won.
 */
#include "platform/coroutines/detail/Suspension.h"

#include "platform/coroutines/Dispatcher.h"

namespace platform::coroutines::detail {

CancellationException cancellationOf(const Job& job) {
    return CancellationException(job.cancellationReason().value_or("Job was cancelled"));
}

void Suspension::begin(std::coroutine_handle<> coroutine, CoroutineContext& context,
                       std::function<void()> onCancelled) {
    coroutine_ = coroutine;
    job_ = context.job;
    dispatcher_ = context.dispatcher;
    onCancelled_ = std::move(onCancelled);
    state_ = State::Waiting;
    // Captures this, which stays valid because end drops this registration before the frame moves
    // on.
    registration_ = job_->onCancel([this] {
        if (state_ != State::Waiting) return;
        state_ = State::Cancelled;
        if (onCancelled_) onCancelled_();
        post();
    });
}

void Suspension::wake() {
    if (state_ != State::Waiting) return;
    state_ = State::Woken;
    post();
}

void Suspension::end() {
    // Unregistering first means a later cancel of the job never reaches this finished wait.
    registration_ = {};
    if (state_ == State::Cancelled) throw cancellationOf(*job_);
}

void Suspension::post() {
    // Captures only the handle, not this.
    dispatcher_->dispatch([coroutine = coroutine_] { coroutine.resume(); });
}

}  // namespace platform::coroutines::detail
