#pragma once
// A job is the cancellation handle of one task or of a scope. Single-threaded by design: every job
// is used on the GLib main context's thread, so nothing here locks.
//
// A parent lists its children in creation order, so that cancelling it reaches each one. A child
// takes itself off the list when it completes or is destroyed, whichever comes first, so creating
// a child and ending one cost the same however many siblings are pending. Cancelling a parent
// hands its whole list over to the cancellation; a cancelled parent lists no children.
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::coroutines {

class CancellationException : public std::exception {
public:
    explicit CancellationException(std::string reason) : reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string reason_;
};

class Job;

// Keeps a cancellation handler registered; unregisters it when destroyed.
class CancelRegistration {
public:
    CancelRegistration() = default;
    CancelRegistration(CancelRegistration&& other) noexcept;
    CancelRegistration& operator=(CancelRegistration&& other) noexcept;
    CancelRegistration(const CancelRegistration&) = delete;
    CancelRegistration& operator=(const CancelRegistration&) = delete;
    ~CancelRegistration();

private:
    friend class Job;
    CancelRegistration(std::weak_ptr<Job> job, std::uint64_t id) : job_(std::move(job)), id_(id) {}
    void reset();

    std::weak_ptr<Job> job_;
    std::uint64_t id_ = 0;
};

class Job : public std::enable_shared_from_this<Job> {
    struct PassKey {};

public:
    static std::shared_ptr<Job> create(std::shared_ptr<Job> parent = nullptr);
    explicit Job(PassKey) {}
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job();

    bool isActive() const { return !isCancelled() && !completed_; }
    bool isCancelled() const { return cancellationReason_.has_value(); }
    bool isCompleted() const { return completed_; }
    std::optional<std::string> cancellationReason() const { return cancellationReason_; }

    // Cancels this job, then its children, then calls the handlers in registration order.
    // No effect on a job already cancelled or completed.
    void cancel(std::string reason = "Job was cancelled");
    // Called once when the job is cancelled; at once when it already is.
    [[nodiscard]] CancelRegistration onCancel(std::function<void()> handler);
    // Called once when the job completes; at once when it already has.
    void invokeOnCompletion(std::function<void()> handler);
    // The runtime calls this when the job's task has ended (normally, by failure or cancelled).
    void complete();

private:
    friend class CancelRegistration;
    using Children = std::list<std::weak_ptr<Job>>;
    void unregister(std::uint64_t id) { cancelHandlers_.erase(id); }
    void leaveParent();

    std::optional<std::string> cancellationReason_;
    bool completed_ = false;
    Children children_;
    std::weak_ptr<Job> parent_;
    Children::iterator placeInParent_;  // meaningful while listedInParent_
    bool listedInParent_ = false;
    std::map<std::uint64_t, std::function<void()>> cancelHandlers_;
    std::uint64_t nextHandlerId_ = 1;
    std::vector<std::function<void()>> completionHandlers_;
};

}  // namespace platform::coroutines
