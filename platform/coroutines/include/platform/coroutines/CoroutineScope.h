#pragma once
// A scope is a job plus the dispatcher its tasks start on. A value: copies share the job.
#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/coroutines/Dispatcher.h"
#include "platform/coroutines/Job.h"
#include "platform/coroutines/Task.h"
#include "platform/coroutines/detail/Launch.h"

namespace platform::coroutines {

class CoroutineScope {
public:
    CoroutineScope(std::shared_ptr<Job> job, Dispatcher& dispatcher)
        : job_(std::move(job)), dispatcher_(&dispatcher) {}
    static CoroutineScope create(Dispatcher& dispatcher = mainDispatcher()) {
        return CoroutineScope(Job::create(), dispatcher);
    }

    const std::shared_ptr<Job>& job() const { return job_; }
    Dispatcher& dispatcher() const { return *dispatcher_; }
    bool isActive() const { return job_->isActive(); }
    void cancel(std::string reason = "Scope was cancelled") const { job_->cancel(std::move(reason)); }
    bool operator==(const CoroutineScope& other) const {
        return job_ == other.job_ && dispatcher_ == other.dispatcher_;
    }

    // Starts `body()` as a new task in a child job, through the scope's dispatcher; returns at once.
    // An exception other than cancellation escaping the body is logged at Error.
    template <class F>
        requires std::invocable<std::decay_t<F>&> &&
                 std::same_as<std::invoke_result_t<std::decay_t<F>&>, Task<void>>
    std::shared_ptr<Job> launch(F&& body) const {
        auto job = Job::create(job_);
        detail::start(detail::runLaunched(std::decay_t<F>(std::forward<F>(body))), job, *dispatcher_);
        return job;
    }

private:
    std::shared_ptr<Job> job_;
    Dispatcher* dispatcher_;
};

}  // namespace platform::coroutines
