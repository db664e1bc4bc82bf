#pragma once
// The navigation rules of one WebKitGTK view, in one place and free of WebKit: the engine feeds in
// what it asks of WebKit and what WebKit reports, and takes out the reports the web view gets.
//
// Invariants:
// - A navigation is reported start, then either a failure before commit, or commit followed by
//   finish or a failure after commit; nothing after its end. Only one navigation is open at a time:
//   a navigation that begins ends the open one first (as cancelled).
// - Every navigation that ends leaves the reported progress at 1.0, through one progress report
//   at its end when WebKit has not sent 1.0 itself. Between navigations WebKit's progress is held
//   back (it resets it on its own, e.g. when its web process ends), and a navigation starts below
//   1.0, so its end is always a change.
// - WebKit owes a FINISHED for each load it failed, and a failure and a FINISHED for each load the
//   engine ended itself; those belong to no navigation and are dropped until WebKit starts a load.
// - WebKit names no error for a redirect chain longer than it follows (20, as the fetch standard
//   says); a load that fails nameless after that many redirects fails as too many redirects.
// - The open navigation is timed: its count runs from its start (a fetch's at once, a load's when
//   WebKit starts it) and starts again at each sign of progress (WebKit's progress, redirect or
//   commit, a fetched response handed over). Between navigations nothing is timed.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/webkit/WebEngine.h"

namespace platform::webkit::gtk {

namespace report {
struct Started {
    NavigationID id;
};
struct Committed {
    NavigationID id;
};
struct Finished {
    NavigationID id;
};
struct FailedBeforeCommit {
    NavigationID id;
    std::shared_ptr<foundation::NSError> error;
};
struct FailedAfterCommit {
    NavigationID id;
    std::shared_ptr<foundation::NSError> error;
};
struct Progress {
    double value;
};
}  // namespace report

using NavigationReport = std::variant<report::Started, report::Committed, report::Finished, report::FailedBeforeCommit,
                                      report::FailedAfterCommit, report::Progress>;

// Seconds, as Foundation's requests default to; also what a load gets whose time-out is no time at all
// (not a number, infinite, zero or negative).
inline constexpr double defaultTimeoutInterval = 60.0;

// The time-out of the open navigation, running since its `restarts`-th sign of progress.
struct TimeOut {
    NavigationID id;
    double interval;  // seconds, finite and above zero
    std::uint64_t restarts;
    bool operator==(const TimeOut&) const = default;
};

class NavigationTracker {
public:
    // What the engine asks.
    // A load WebKit is asked to begin at `uri`; it is reported once WebKit starts it.
    NavigationID loadRequested(std::string uri, double timeoutInterval = defaultTimeoutInterval);
    // A navigation whose response the engine gets itself (or refuses): it starts at once.
    NavigationID fetchBegan(std::string uri, double timeoutInterval = defaultTimeoutInterval);
    void fetchFailed(NavigationID id, std::shared_ptr<foundation::NSError> error);
    // The fetched response goes to WebKit: WebKit's next start carries the navigation on.
    void responseHandedOver(std::string finalURI);
    void stopRequested();
    // The navigation's time-out ran out; true when WebKit's load of it must be stopped.
    bool timedOut(NavigationID id);
    // The web process is gone: the open navigation fails with the web-content-process-terminated
    // error, or, when the engine ended the process to carry out a command, as cancelled; a response
    // handed over to WebKit is handed over again then, so its navigation goes on.
    enum class ProcessEnd { Died, EndedForACommand };
    void webProcessEnded(ProcessEnd how);

    // What WebKit reports.
    void loadStarted(const std::string& uri);
    void loadRedirected(const std::string& uri);
    void loadCommitted();
    void loadFinished();
    void loadFailed(const std::string& failingURI, std::shared_ptr<foundation::NSError> error, bool cancellation);
    void progressChanged(double progress);
    // WebKit stopped loading at `uri`. At the newest request's URI without having started it, WebKit
    // went there without a load (a fragment of the shown page, a history entry the page pushed): the
    // requests are never reported. WebKit also stops for a moment when it moves a load it has not
    // started to another web process, at the last committed URI; its requests stand then.
    void webKitStoppedLoading(const std::string& uri);

    std::optional<NavigationID> openNavigation() const;
    std::optional<TimeOut> timeOut() const;
    bool fetching() const;
    // Whether WebKit's current load is the open navigation.
    bool webKitLoadOpen() const;

    // The reports in the order they are due; each is taken once.
    std::optional<NavigationReport> nextReport();

private:
    struct Navigation {
        NavigationID id;
        std::string uri;
        double timeoutInterval;
    };
    struct Idle {};
    // The engine gets the response itself.
    struct Fetching : Navigation {};
    // The response has gone to WebKit, which has not started to show it yet.
    struct Showing : Navigation {};
    struct Provisional : Navigation {
        std::size_t redirects = 0;
    };
    struct Committed : Navigation {};
    using State = std::variant<Idle, Fetching, Showing, Provisional, Committed>;

    // What WebKit still reports of a load that has already been reported as ended.
    enum class Leftover { Nothing, Finish, FailureAndFinish };

    // The open navigation, whatever its phase, or null.
    const Navigation* open() const;
    // The load WebKit started at `uri`: the newest request for that URI, else the newest request,
    // else a navigation the page began itself, with a fresh id. Older requests are dropped: WebKit
    // never starts a load that a later call replaced before it started.
    Navigation started(const std::string& uri);
    void start(NavigationID id, double progress);
    void signOfProgress() { ++timeOutRestarts_; }
    // Ends the open navigation, if any, with `error` in its phase and settles the progress.
    void end(const std::shared_ptr<foundation::NSError>& error);
    void endAsCancelled();
    void reportProgress(double progress);
    // WebKit's progress while it lies strictly between 0 and 1, else `fallback`.
    double webKitProgressOr(double fallback) const;

    State state_;
    Leftover leftover_ = Leftover::Nothing;
    std::deque<Navigation> requested_;
    NavigationID lastID_ = 0;
    std::uint64_t timeOutRestarts_ = 0;
    double webKitProgress_ = 0.0;
    double reportedProgress_ = 0.0;
    std::deque<NavigationReport> reports_;
};

}  // namespace platform::webkit::gtk
