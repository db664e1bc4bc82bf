#pragma once
// One wait of a suspended coroutine. Either its waker or the cancellation of its job ends it,
// whichever comes first; the other then does nothing. The coroutine is always resumed through the
// dispatcher it waited on, never inline, so wakers and cancellers finish their own bookkeeping
// before the coroutine runs. Lives in the awaiter, i.e. in the suspended frame: its address is
// stable for the whole wait.
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

#include "platform/coroutines/CoroutineContext.h"
#include "platform/coroutines/Job.h"
#include "platform/coroutines/Task.h"

namespace platform::coroutines::detail {

// The exception a task of `job` ends with once the job is cancelled.
CancellationException cancellationOf(const Job& job);

class Suspension {
public:
    Suspension() = default;
    Suspension(const Suspension&) = delete;
    Suspension& operator=(const Suspension&) = delete;

    // onCancelled runs before the resumption is posted; the waker drops this wait from its
    // bookkeeping there. When the job is already cancelled this happens at once.
    void begin(std::coroutine_handle<> coroutine, CoroutineContext& context,
               std::function<void()> onCancelled = {});
    template <ContextPromise P>
    void begin(std::coroutine_handle<P> coroutine, std::function<void()> onCancelled = {}) {
        begin(coroutine, coroutine.promise().context(), std::move(onCancelled));
    }

    bool isWaiting() const { return state_ == State::Waiting; }
    // Posts the resumption; no effect unless still waiting.
    void wake();
    // Call from await_resume: throws CancellationException when cancellation ended the wait.
    void end();

private:
    enum class State { Idle, Waiting, Woken, Cancelled };
    void post();

    State state_ = State::Idle;
    std::coroutine_handle<> coroutine_;
    std::shared_ptr<Job> job_;
    Dispatcher* dispatcher_ = nullptr;
    std::function<void()> onCancelled_;
    CancelRegistration registration_;
};

}  // namespace platform::coroutines::detail
