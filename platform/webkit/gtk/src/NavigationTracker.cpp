#include "NavigationTracker.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "ErrorMapping.h"

namespace platform::webkit::gtk {

namespace {

// The id and URI of an open navigation, whatever its phase.
template <class State>
auto open(const State& state) {
    return std::visit(
        [](const auto& phase) -> std::optional<std::pair<NavigationID, std::string>> {
            if constexpr (requires { phase.id; }) return std::pair{phase.id, phase.uri};
            return std::nullopt;
        },
        state);
}

}  // namespace

NavigationID NavigationTracker::loadRequested(std::string uri) {
    // A fetched navigation WebKit has not taken over is replaced at once; WebKit ends its own loads.
    if (std::holds_alternative<Fetching>(state_) || std::holds_alternative<Showing>(state_)) endAsCancelled();
    requested_.push_back({++lastID_, std::move(uri)});
    return lastID_;
}

NavigationID NavigationTracker::fetchBegan(std::string uri) {
    if (webKitLoadOpen()) leftover_ = Leftover::FailureAndFinish;
    endAsCancelled();
    requested_.clear();
    NavigationID id = ++lastID_;
    state_ = Fetching{id, std::move(uri)};
    start(id, 0.1);
    return id;
}

void NavigationTracker::fetchFailed(NavigationID id, std::shared_ptr<foundation::NSError> error) {
    if (auto* fetching = std::get_if<Fetching>(&state_); fetching && fetching->id == id) end(error);
}

void NavigationTracker::responseHandedOver(std::string finalURI) {
    if (auto* fetching = std::get_if<Fetching>(&state_)) state_ = Showing{fetching->id, std::move(finalURI)};
}

void NavigationTracker::stopRequested() {
    // WebKit drops the loads it has not started without a word, and reports the end of its own.
    requested_.clear();
    if (!webKitLoadOpen()) endAsCancelled();
}

bool NavigationTracker::timedOut(NavigationID id) {
    auto current = open(state_);
    if (!current || current->first != id) return false;
    const bool webKitLoads = !std::holds_alternative<Fetching>(state_);
    if (webKitLoadOpen()) leftover_ = Leftover::FailureAndFinish;
    end(timedOutError(current->second));
    return webKitLoads;
}

void NavigationTracker::webProcessEnded(ProcessEnd how) {
    // A fetch goes on without the web process; WebKit reports nothing more of its own load.
    leftover_ = Leftover::Nothing;
    if (std::holds_alternative<Fetching>(state_)) return;
    if (how == ProcessEnd::EndedForACommand) {
        // WebKit is asked for the handed-over response again, and its start carries the navigation on.
        if (std::holds_alternative<Showing>(state_)) return;
        return endAsCancelled();
    }
    end(webContentProcessTerminatedError());
}

void NavigationTracker::loadStarted(const std::string& uri) {
    leftover_ = Leftover::Nothing;
    if (auto* showing = std::get_if<Showing>(&state_)) {
        state_ = Provisional{showing->id, uri};
        reportProgress(webKitProgressOr(reportedProgress_));
        return;
    }
    // WebKit ends a load it replaces first; should it not, the view still sees an end.
    endAsCancelled();
    NavigationID id = startedID(uri);
    state_ = Provisional{id, uri};
    start(id, webKitProgressOr(0.1));
}

void NavigationTracker::loadRedirected(const std::string& uri) {
    if (auto* provisional = std::get_if<Provisional>(&state_)) provisional->uri = uri;
}

void NavigationTracker::loadCommitted() {
    auto* provisional = std::get_if<Provisional>(&state_);
    if (!provisional) return;
    NavigationID id = provisional->id;
    state_ = Committed{id, std::move(provisional->uri)};
    reports_.push_back(report::Committed{id});
}

void NavigationTracker::loadFinished() {
    if (std::exchange(leftover_, Leftover::Nothing) != Leftover::Nothing) return;
    auto* committed = std::get_if<Committed>(&state_);
    if (!committed) return;
    NavigationID id = committed->id;
    state_ = Idle{};
    reports_.push_back(report::Finished{id});
    reportProgress(1.0);
}

void NavigationTracker::loadFailed(const std::string& failingURI, std::shared_ptr<foundation::NSError> error,
                                   bool cancellation) {
    if (std::exchange(leftover_, Leftover::Finish) == Leftover::FailureAndFinish || !webKitLoadOpen()) return;
    // A cancellation of another URI belongs to a load already ended as replaced.
    if (cancellation && open(state_)->second != failingURI) return;
    end(error);
}

void NavigationTracker::progressChanged(double progress) {
    webKitProgress_ = progress;
    if (webKitLoadOpen()) reportProgress(progress);
}

std::optional<NavigationID> NavigationTracker::openNavigation() const {
    auto current = open(state_);
    if (!current) return std::nullopt;
    return current->first;
}

bool NavigationTracker::fetching() const { return std::holds_alternative<Fetching>(state_); }

bool NavigationTracker::webKitLoadOpen() const {
    return std::holds_alternative<Provisional>(state_) || std::holds_alternative<Committed>(state_);
}

std::optional<NavigationReport> NavigationTracker::nextReport() {
    if (reports_.empty()) return std::nullopt;
    auto next = std::move(reports_.front());
    reports_.pop_front();
    return next;
}

NavigationID NavigationTracker::startedID(const std::string& uri) {
    auto match = std::find_if(requested_.rbegin(), requested_.rend(), [&](const Requested& entry) { return entry.uri == uri; });
    if (match == requested_.rend()) {
        if (requested_.empty()) return ++lastID_;
        match = requested_.rbegin();
    }
    NavigationID id = match->id;
    requested_.erase(requested_.begin(), match.base());
    return id;
}

void NavigationTracker::start(NavigationID id, double progress) {
    reportProgress(progress);
    reports_.push_back(report::Started{id});
}

void NavigationTracker::end(const std::shared_ptr<foundation::NSError>& error) {
    auto ended = std::exchange(state_, Idle{});
    if (auto* committed = std::get_if<Committed>(&ended))
        reports_.push_back(report::FailedAfterCommit{committed->id, error});
    else if (auto current = open(ended))
        reports_.push_back(report::FailedBeforeCommit{current->first, error});
    else
        return;
    reportProgress(1.0);
}

void NavigationTracker::endAsCancelled() {
    if (auto current = open(state_)) end(cancelledError(current->second));
}

void NavigationTracker::reportProgress(double progress) {
    if (progress == reportedProgress_) return;
    reportedProgress_ = progress;
    reports_.push_back(report::Progress{progress});
}

double NavigationTracker::webKitProgressOr(double fallback) const {
    return webKitProgress_ > 0.0 && webKitProgress_ < 1.0 ? webKitProgress_ : fallback;
}

}  // namespace platform::webkit::gtk
