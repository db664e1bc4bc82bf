/*
 * Keeps a tree of jobs: each parent lists its children weakly, in creation order, and a cancel
 * reaches those children before the job's own cancel handlers. A child leaves the list when it
 * completes, when it is destroyed, or when the parent's cancel takes it off; listedInParent_ makes
 * sure the saved position is erased at most once. CancelRegistration holds its job weakly and
 * unregisters its handler when it is reset, assigned over or destroyed. Completion is final.
 */
#include "platform/coroutines/Job.h"

#include <utility>

namespace platform::coroutines {

// The moved-from registration keeps no job and id 0, so its destructor unregisters nothing.
CancelRegistration::CancelRegistration(CancelRegistration&& other) noexcept
    : job_(std::move(other.job_)), id_(std::exchange(other.id_, 0)) {}

CancelRegistration& CancelRegistration::operator=(CancelRegistration&& other) noexcept {
    if (this != &other) {
        // Drops the handler this registration held before taking over the other's.
        reset();
        job_ = std::move(other.job_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

CancelRegistration::~CancelRegistration() { reset(); }

void CancelRegistration::reset() {
    // A job that is already gone has nothing to unregister.
    if (auto job = job_.lock()) job->unregister(id_);
    job_.reset();
    id_ = 0;
}

std::shared_ptr<Job> Job::create(std::shared_ptr<Job> parent) {
    auto job = std::make_shared<Job>(PassKey{});
    if (!parent) return job;
    // A child of a cancelled parent is cancelled at once with the parent's reason and is never
    // listed.
    if (parent->isCancelled()) {
        job->cancel(*parent->cancellationReason_);
    } else {
        job->parent_ = parent;
        // Appended, so the parent's cancel reaches children in the order they were made; the saved
        // position lets leaveParent erase just this entry.
        job->placeInParent_ = parent->children_.insert(parent->children_.end(), job);
        job->listedInParent_ = true;
    }
    return job;
}

Job::~Job() { leaveParent(); }

void Job::leaveParent() {
    // False once the parent's cancel has emptied its list, where the saved position no longer
    // points.
    if (!std::exchange(listedInParent_, false)) return;
    if (auto parent = parent_.lock()) parent->children_.erase(placeInParent_);
}

void Job::cancel(std::string reason) {
    if (isCancelled() || completed_) return;
    // Keeps this job alive while children and handlers run, even if one of them drops the last
    // outside owner.
    auto self = shared_from_this();
    cancellationReason_ = std::move(reason);
    // All are taken off the list before any is cancelled, so none of them leaves it meanwhile.
    std::vector<std::shared_ptr<Job>> children;
    for (const auto& weak : std::exchange(children_, {})) {
        if (auto child = weak.lock()) {
            child->listedInParent_ = false;
            children.push_back(std::move(child));
        }
    }
    for (const auto& child : children) child->cancel(*cancellationReason_);
    // One at a time, so a handler that drops another's registration keeps it from running.
    while (!cancelHandlers_.empty()) {
        auto handler = cancelHandlers_.extract(cancelHandlers_.begin());
        handler.mapped()();
    }
}

CancelRegistration Job::onCancel(std::function<void()> handler) {
    if (isCancelled()) {
        handler();
        return {};
    }
    const auto id = nextHandlerId_++;
    cancelHandlers_.emplace(id, std::move(handler));
    return CancelRegistration(weak_from_this(), id);
}

void Job::invokeOnCompletion(std::function<void()> handler) {
    if (completed_) {
        handler();
        return;
    }
    completionHandlers_.push_back(std::move(handler));
}

void Job::complete() {
    if (completed_) return;
    auto self = shared_from_this();
    completed_ = true;
    leaveParent();
    // Pending cancel handlers are discarded without running; a completed job ignores later
    // cancels.
    cancelHandlers_.clear();
    // Taken out first, so a handler added from inside one of these runs at once rather than into
    // this loop.
    for (auto& handler : std::exchange(completionHandlers_, {})) handler();
}

}  // namespace platform::coroutines
