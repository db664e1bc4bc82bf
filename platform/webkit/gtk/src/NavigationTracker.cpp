/*
 * Keeps one view's navigation state as a variant of phases (idle, fetching, handed over,
 * provisional, committed), plus a queue of loads requested of WebKit but not yet started. Engine
 * calls and WebKit events move the phase and append reports, which the engine drains through
 * nextReport. leftover_ swallows the failure and finish that WebKit still sends for loads already
 * ended here. timeOutRestarts_ counts signs of progress, so a changed TimeOut tells the timer to
 * restart.
 */
#include "NavigationTracker.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "ErrorMapping.h"

namespace platform::webkit::gtk {

namespace {

// Non-positive, NaN and infinite intervals fall back to the default: 0 or -1 gives 60, while 5
// stays 5.
double timeOutFor(double interval) { return std::isfinite(interval) && interval > 0.0 ? interval : defaultTimeoutInterval; }

}  // namespace

// Only a fetch or a handed-over response is ended here. A Provisional or Committed load stays open
// until WebKit's next start ends it.
NavigationID NavigationTracker::loadRequested(std::string uri, double timeoutInterval) {
    // A fetched navigation WebKit has not taken over is replaced at once; WebKit ends its own loads.
    if (std::holds_alternative<Fetching>(state_) || std::holds_alternative<Showing>(state_)) endAsCancelled();
    // Ids count up from 1. The request waits in requested_ until loadStarted matches it.
    requested_.push_back({++lastID_, std::move(uri), timeOutFor(timeoutInterval)});
    return lastID_;
}

NavigationID NavigationTracker::fetchBegan(std::string uri, double timeoutInterval) {
    // The displaced WebKit load still owes a failure and a finish. Marking them lets loadFailed
    // and loadFinished drop them.
    if (webKitLoadOpen()) leftover_ = Leftover::FailureAndFinish;
    endAsCancelled();
    // The fetch supersedes pending requests, so a later WebKit start cannot take one of their ids.
    requested_.clear();
    Navigation fetched{++lastID_, std::move(uri), timeOutFor(timeoutInterval)};
    state_ = Fetching{fetched};
    // Starts at 0.1, below 1.0, so the progress of 1.0 at its end is always a change.
    start(fetched.id, 0.1);
    return fetched.id;
}

void NavigationTracker::fetchFailed(NavigationID id, std::shared_ptr<foundation::NSError> error) {
    if (auto* fetching = std::get_if<Fetching>(&state_); fetching && fetching->id == id) end(error);
}

void NavigationTracker::responseHandedOver(std::string finalURI) {
    auto* fetching = std::get_if<Fetching>(&state_);
    // Only a fetch can be handed over. Its id and time-out carry into Showing, with the URI
    // reached after redirects.
    if (!fetching) return;
    state_ = Showing{{fetching->id, std::move(finalURI), fetching->timeoutInterval}};
    signOfProgress();
}

void NavigationTracker::stopRequested() {
    // WebKit drops the loads it has not started without a word, and reports the end of its own.
    requested_.clear();
    if (!webKitLoadOpen()) endAsCancelled();
}

bool NavigationTracker::timedOut(NavigationID id) {
    const auto* current = open();
    if (!current || current->id != id) return false;
    // Showing counts as WebKit's too, since the response is already with it, though only a
    // Provisional or Committed load leaves leftovers.
    const bool webKitLoads = !std::holds_alternative<Fetching>(state_);
    if (webKitLoadOpen()) leftover_ = Leftover::FailureAndFinish;
    end(timedOutError(current->uri));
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
    // The handed-over navigation was already reported started at fetchBegan, so here it only
    // changes phase. Progress stays where it was unless WebKit is mid-load.
    if (auto* showing = std::get_if<Showing>(&state_)) {
        state_ = Provisional{{showing->id, uri, showing->timeoutInterval}};
        signOfProgress();
        reportProgress(webKitProgressOr(reportedProgress_));
        return;
    }
    // WebKit ends a load it replaces first; should it not, the view still sees an end.
    endAsCancelled();
    auto navigation = started(uri);
    state_ = Provisional{navigation};
    start(navigation.id, webKitProgressOr(0.1));
}

void NavigationTracker::loadRedirected(const std::string& uri) {
    auto* provisional = std::get_if<Provisional>(&state_);
    if (!provisional) return;
    provisional->uri = uri;
    ++provisional->redirects;
    signOfProgress();
}

void NavigationTracker::loadCommitted() {
    auto* provisional = std::get_if<Provisional>(&state_);
    if (!provisional) return;
    NavigationID id = provisional->id;
    state_ = Committed{std::move(*provisional)};
    signOfProgress();
    reports_.push_back(report::Committed{id});
}

void NavigationTracker::loadFinished() {
    // A leftover is consumed whatever the phase. After timedOut sets FailureAndFinish, loadFailed
    // leaves Finish and this call clears it.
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
    // Any failure leaves one FINISHED owed. A failure that was itself owed is dropped here, and so
    // is any failure while no WebKit load is open.
    if (std::exchange(leftover_, Leftover::Finish) == Leftover::FailureAndFinish || !webKitLoadOpen()) return;
    // A cancellation of another URI belongs to a load already ended as replaced.
    if (cancellation && open()->uri != failingURI) return;
    const auto* provisional = std::get_if<Provisional>(&state_);
    // For example, a load at 20 redirects failing with NSURLErrorUnknown becomes too many
    // redirects. At 19, or with a named error, it fails as given.
    if (provisional && provisional->redirects >= maximumRedirects && error->domain() == foundation::NSURLErrorDomain &&
        error->code() == foundation::NSURLErrorUnknown)
        return end(tooManyRedirectsError(failingURI));
    end(error);
}

void NavigationTracker::progressChanged(double progress) {
    webKitProgress_ = progress;
    // Once a fetched response is WebKit's to show, WebKit's progress is the navigation's.
    if (std::holds_alternative<Showing>(state_) || webKitLoadOpen()) signOfProgress();
    if (webKitLoadOpen()) reportProgress(progress);
}

void NavigationTracker::webKitStoppedLoading(const std::string& uri) {
    // Clears every pending request, not only the newest. A stop at any other URI leaves them all.
    if (!requested_.empty() && requested_.back().uri == uri) requested_.clear();
}

std::optional<NavigationID> NavigationTracker::openNavigation() const {
    if (const auto* current = open()) return current->id;
    return std::nullopt;
}

std::optional<TimeOut> NavigationTracker::timeOut() const {
    if (const auto* current = open()) return TimeOut{current->id, current->timeoutInterval, timeOutRestarts_};
    return std::nullopt;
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

const NavigationTracker::Navigation* NavigationTracker::open() const {
    return std::visit(
        [](const auto& phase) -> const Navigation* {
            // Every phase but Idle derives from Navigation, so this yields the open navigation's
            // common part.
            if constexpr (std::is_base_of_v<Navigation, std::decay_t<decltype(phase)>>) return &phase;
            return nullptr;
        },
        state_);
}

NavigationTracker::Navigation NavigationTracker::started(const std::string& uri) {
    // Searches from the newest. For requests [1 a, 2 b, 3 a], a start at b takes id 2 and erases 1
    // and 2, leaving 3. match.base() lies just past the match, so the erase includes it.
    auto match = std::find_if(requested_.rbegin(), requested_.rend(), [&](const Navigation& entry) { return entry.uri == uri; });
    if (match == requested_.rend()) {
        if (requested_.empty()) return {++lastID_, uri, defaultTimeoutInterval};
        // When no request matches, the newest is taken with the started URI, and all requests are
        // dropped.
        match = requested_.rbegin();
    }
    Navigation navigation{match->id, uri, match->timeoutInterval};
    requested_.erase(requested_.begin(), match.base());
    return navigation;
}

void NavigationTracker::start(NavigationID id, double progress) {
    reportProgress(progress);
    reports_.push_back(report::Started{id});
}

void NavigationTracker::end(const std::shared_ptr<foundation::NSError>& error) {
    const auto* current = open();
    if (!current) return;
    const NavigationID id = current->id;
    // The phase being left decides the kind of failure. The state is already Idle when progress is
    // reported.
    if (std::holds_alternative<Committed>(std::exchange(state_, Idle{})))
        reports_.push_back(report::FailedAfterCommit{id, error});
    else
        reports_.push_back(report::FailedBeforeCommit{id, error});
    reportProgress(1.0);
}

void NavigationTracker::endAsCancelled() {
    if (const auto* current = open()) end(cancelledError(current->uri));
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
