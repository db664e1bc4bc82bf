// The navigation rules of the WebKitGTK engine as sequences of events, each with the reports it
// must give: WebKit's own orders (observed on the real engine), the engine's own navigations, and the
// ways WebKit leaves a load without an end or without a settled progress.
#include <charconv>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ErrorMapping.h"
#include "NavigationTracker.h"

namespace platform::webkit::gtk {
namespace {

using Event = std::function<void(NavigationTracker&)>;

// Every error made here has the URL-loading domain and a fixed message. Only its code differs, and
// that code is all text() prints of a failure.
std::shared_ptr<foundation::NSError> errorWithCode(std::int64_t code) {
    return foundation::NSError::errorWithDomain(foundation::NSURLErrorDomain, code, std::string("failure"));
}

// Each builder wraps one tracker call in a closure, so a sequence is plain data that play() runs
// in order against one tracker.
Event request(std::string uri) {
    return [uri](NavigationTracker& tracker) { tracker.loadRequested(uri); };
}
Event fetch(std::string uri) {
    return [uri](NavigationTracker& tracker) { tracker.fetchBegan(uri); };
}
// The id is the tracker's navigation number, counted from 1. A sequence must know it in advance:
// after a shown page has taken 1, the next fetch is 2.
Event fetchFails(NavigationID id, std::int64_t code) {
    return [=](NavigationTracker& tracker) { tracker.fetchFailed(id, errorWithCode(code)); };
}
Event handOver(std::string uri) {
    return [uri](NavigationTracker& tracker) { tracker.responseHandedOver(uri); };
}
Event stop() {
    return [](NavigationTracker& tracker) { tracker.stopRequested(); };
}
Event timeOut(NavigationID id) {
    return [id](NavigationTracker& tracker) { tracker.timedOut(id); };
}
// In the expected reports, a process that died fails the open navigation with code 2. One ended
// for a command gives -999 instead.
Event processDies() {
    return [](NavigationTracker& tracker) { tracker.webProcessEnded(NavigationTracker::ProcessEnd::Died); };
}
Event processEndedForACommand() {
    return [](NavigationTracker& tracker) { tracker.webProcessEnded(NavigationTracker::ProcessEnd::EndedForACommand); };
}
Event started(std::string uri) {
    return [uri](NavigationTracker& tracker) { tracker.loadStarted(uri); };
}
Event redirected(std::string uri) {
    return [uri](NavigationTracker& tracker) { tracker.loadRedirected(uri); };
}
Event committed() {
    return [](NavigationTracker& tracker) { tracker.loadCommitted(); };
}
Event finished() {
    return [](NavigationTracker& tracker) { tracker.loadFinished(); };
}
// The last argument is false for an ordinary failure. cancelled() passes true together with
// NSURLErrorCancelled, and that flag and code are the only differences between the two builders.
Event failed(std::string uri, std::int64_t code) {
    return [=](NavigationTracker& tracker) { tracker.loadFailed(uri, errorWithCode(code), false); };
}
Event cancelled(std::string uri) {
    return [uri](NavigationTracker& tracker) {
        tracker.loadFailed(uri, errorWithCode(foundation::NSURLErrorCancelled), true);
    };
}
Event progress(double value) {
    return [value](NavigationTracker& tracker) { tracker.progressChanged(value); };
}

Event stoppedLoading(std::string uri) {
    return [uri](NavigationTracker& tracker) { tracker.webKitStoppedLoading(uri); };
}

std::string text(double value) {
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// A report prints as its phase word and navigation number, plus the error code for a failure. The
// domain is never printed, so these tests never check it.
std::string text(const NavigationReport& report) {
    struct Printer {
        std::string operator()(const report::Started& r) const { return "start " + std::to_string(r.id); }
        std::string operator()(const report::Committed& r) const { return "commit " + std::to_string(r.id); }
        std::string operator()(const report::Finished& r) const { return "finish " + std::to_string(r.id); }
        std::string operator()(const report::FailedBeforeCommit& r) const {
            return "fail-provisional " + std::to_string(r.id) + " " + std::to_string(r.error->code());
        }
        std::string operator()(const report::FailedAfterCommit& r) const {
            return "fail " + std::to_string(r.id) + " " + std::to_string(r.error->code());
        }
        std::string operator()(const report::Progress& r) const { return "progress " + text(r.value); }
    };
    return std::visit(Printer{}, report);
}

// After each event, the loop drains every report the tracker has queued, until nextReport() gives
// none. The result is all reports in the order they were produced, with no record of which event
// caused which.
std::vector<std::string> play(NavigationTracker& tracker, const std::vector<Event>& events) {
    std::vector<std::string> reports;
    for (const auto& event : events) {
        event(tracker);
        while (auto report = tracker.nextReport()) reports.push_back(text(*report));
    }
    return reports;
}

// WebKit's whole order for a page that loads: the call itself sets 0.1, then start, commit, 1.0.
std::vector<Event> shownPage(const std::string& uri) {
    return {request(uri), progress(0.1), started(uri), progress(0.5), committed(), progress(1.0), finished()};
}
// request() reports nothing itself. The 0.1 comes with the navigation's start: sequences with no
// progress(0.1) event, such as FailureAfterCommit, still report "progress 0.1" before "start 1".
const std::vector<std::string> shownPageReports = {"progress 0.1", "start 1", "progress 0.5", "commit 1", "progress 1",
                                                   "finish 1"};

struct Sequence {
    std::string name;
    // Played after a first page has been shown (reports of that page are left out).
    bool afterShownPage;
    std::vector<Event> events;
    std::vector<std::string> reports;
};

void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

class NavigationTrackerTest : public testing::TestWithParam<Sequence> {};

// Each case gets a fresh tracker. The final check that openNavigation() is empty means every
// sequence must leave all of its navigations ended.
TEST_P(NavigationTrackerTest, GivesTheReportsOfTheSequence) {
    const auto& sequence = GetParam();
    NavigationTracker tracker;
    if (sequence.afterShownPage) ASSERT_THAT(play(tracker, shownPage("http://a/")), testing::ElementsAreArray(shownPageReports));
    EXPECT_THAT(play(tracker, sequence.events), testing::ElementsAreArray(sequence.reports));
    EXPECT_EQ(tracker.openNavigation(), std::nullopt);
}

// Two distinct pages. b is also the redirect target, and the URI of the late cancellations that
// must be dropped.
const std::string a = "http://a/";
const std::string b = "http://b/";

// A load of `a` redirected `count` times, then failing nameless.
std::vector<Event> redirectedThenFailing(std::size_t count) {
    std::vector<Event> events{request(a), started(a)};
    // With 20 redirects the -1 failure is reported as -1007, and with 19 it passes through as -1.
    // The two cases pin the limit at twenty redirects, the RedirectChainTooLong boundary.
    for (std::size_t redirect = 0; redirect < count; ++redirect) events.push_back(redirected(b));
    // WebKit's finish after a failure gives no second report: the expected lists end at "progress
    // 1", which the tracker adds itself.
    events.insert(events.end(), {failed(b, -1), finished()});
    return events;
}

// These cases show how ids and progress are assigned. Ids are given at request time, so a request
// replaced before it starts uses up number 1 unseen. After a failure, the tracker itself reports
// progress 1 and ignores WebKit's later finish, commit or repeated 1.0. A second start, or a
// cancellation matched to a redirect target, ends the old navigation once. WebKit's progress
// outside a navigation, including 0.0 or 0.1 with no start, is never reported.
INSTANTIATE_TEST_SUITE_P(
    WebKitOrders, NavigationTrackerTest,
    testing::Values(
        Sequence{"NormalLoad", false, shownPage(a), shownPageReports},
        Sequence{"RedirectIsOneNavigation",
                 false,
                 {request(a), progress(0.1), started(a), redirected(b), committed(), progress(1.0), finished()},
                 {"progress 0.1", "start 1", "commit 1", "progress 1", "finish 1"}},
        // WebKit reverts the progress to nothing and keeps 0.1 after an unknown host on a shown page.
        Sequence{"FailureBeforeCommitSettlesAtOne",
                 true,
                 {request(b), progress(0.1), started(b), failed(b, -1003), finished()},
                 {"progress 0.1", "start 2", "fail-provisional 2 -1003", "progress 1"}},
        Sequence{"WebKitsOwnOneIsNotRepeated",
                 false,
                 {request(a), progress(0.1), started(a), failed(a, -1004), finished(), progress(1.0)},
                 {"progress 0.1", "start 1", "fail-provisional 1 -1004", "progress 1"}},
        Sequence{"FailureAfterCommit",
                 false,
                 {request(a), started(a), committed(), progress(1.0), failed(a, -1005), finished()},
                 {"progress 0.1", "start 1", "commit 1", "progress 1", "fail 1 -1005"}},
        Sequence{"RedirectChainTooLong", false, redirectedThenFailing(20),
                 {"progress 0.1", "start 1", "fail-provisional 1 -1007", "progress 1"}},
        Sequence{"UnknownFailureAfterRedirects", false, redirectedThenFailing(19),
                 {"progress 0.1", "start 1", "fail-provisional 1 -1", "progress 1"}},
        Sequence{"CertificateFailureIsTheLastReport",
                 false,
                 {request(a), started(a), failed(a, -1202), finished(), committed(), finished()},
                 {"progress 0.1", "start 1", "fail-provisional 1 -1202", "progress 1"}},
        Sequence{"StoppedWhileProvisional",
                 false,
                 {request(a), started(a), stop(), cancelled(a), finished()},
                 {"progress 0.1", "start 1", "fail-provisional 1 -999", "progress 1"}},
        Sequence{"ReplacedWhileProvisional",
                 false,
                 {request(a), started(a), request(b), progress(0.1), cancelled(a), finished(), started(b), committed(),
                  progress(1.0), finished()},
                 {"progress 0.1", "start 1", "fail-provisional 1 -999", "progress 1", "progress 0.1", "start 2",
                  "commit 2", "progress 1", "finish 2"}},
        Sequence{"ReplacedBeforeItStartsIsNeverReported",
                 false,
                 {request(a), request(b), started(b), committed(), progress(1.0), finished()},
                 {"progress 0.1", "start 2", "commit 2", "progress 1", "finish 2"}},
        Sequence{"StartWithoutEndingTheOldOneEndsItAndItsLateCancellationIsDropped",
                 false,
                 {request(a), started(a), request(b), started(b), cancelled(a), finished(), committed(), progress(1.0),
                  finished()},
                 {"progress 0.1", "start 1", "fail-provisional 1 -999", "progress 1", "progress 0.1", "start 2",
                  "commit 2", "progress 1", "finish 2"}},
        Sequence{"CancelledAfterARedirectMatchesTheTarget",
                 false,
                 {request(a), started(a), redirected(b), stop(), cancelled(b), finished()},
                 {"progress 0.1", "start 1", "fail-provisional 1 -999", "progress 1"}},
        // A fragment of the shown page or an entry the page pushed: WebKit goes there without a load.
        Sequence{"LoadDoneWithoutOneIsNeverReportedAndThePagesNextNavigationIsItsOwn",
                 true,
                 {request(a + "#fragment"), progress(0.1), stoppedLoading(a + "#fragment"), progress(1.0), progress(0.1),
                  started(b), committed(), progress(1.0), finished()},
                 {"progress 0.1", "start 3", "commit 3", "progress 1", "finish 3"}},
        // Seen when the first load of a view goes to another web process than its blank page.
        Sequence{"LoadMovedToAnotherWebProcessIsStillTheRequestedOne",
                 false,
                 {request(a), progress(0.1), stoppedLoading(""), progress(0.0), progress(0.1), started(a), committed(),
                  progress(1.0), finished()},
                 {"progress 0.1", "start 1", "commit 1", "progress 1", "finish 1"}},
        Sequence{"PageBeginsANavigationItself",
                 true,
                 {progress(0.1), started(b), committed(), progress(1.0), finished()},
                 {"progress 0.1", "start 2", "commit 2", "progress 1", "finish 2"}},
        // WebKit resets its progress when its web process ends; a shown page stays finished.
        Sequence{"ProgressBetweenNavigationsIsHeldBack",
                 true,
                 {progress(0.0), progress(0.1), request(b), stop()},
                 {}},
        Sequence{"NextNavigationStartsBelowOneWhateverWebKitHolds",
                 true,
                 {started(b), failed(b, -1004), finished()},
                 {"progress 0.1", "start 2", "fail-provisional 2 -1004", "progress 1"}}),
    [](const auto& info) { return info.param.name; });

// Here a fetch by the engine opens its navigation at once, with progress 0.1 and a start. After
// handOver, WebKit's start joins that same navigation rather than making a new one. A fetch that
// is stopped or replaced ends as -999, and its later failure with -1004 is not reported.
INSTANTIATE_TEST_SUITE_P(
    FetchedByTheEngine, NavigationTrackerTest,
    testing::Values(
        Sequence{"ShownByWebKit",
                 false,
                 {fetch(a), handOver(b), progress(0.1), started(b), progress(0.5), committed(), progress(1.0),
                  finished()},
                 {"progress 0.1", "start 1", "progress 0.5", "commit 1", "progress 1", "finish 1"}},
        Sequence{"FailedSettlesAtOne",
                 true,
                 {fetch(b), fetchFails(2, -1004)},
                 {"progress 0.1", "start 2", "fail-provisional 2 -1004", "progress 1"}},
        Sequence{"ReplacesWebKitsLoadAndDropsItsLateEnd",
                 false,
                 {request(a), started(a), progress(0.5), fetch(b), cancelled(a), finished(), fetchFails(2, -1004)},
                 {"progress 0.1", "start 1", "progress 0.5", "fail-provisional 1 -999", "progress 1", "progress 0.1",
                  "start 2", "fail-provisional 2 -1004", "progress 1"}},
        Sequence{"ReplacedByALoadBeforeWebKitShowsIt",
                 false,
                 {fetch(a), handOver(a), request(b), fetchFails(1, -1004), started(b), committed(), progress(1.0),
                  finished()},
                 {"progress 0.1", "start 1", "fail-provisional 1 -999", "progress 1", "progress 0.1", "start 2",
                  "commit 2", "progress 1", "finish 2"}},
        Sequence{"Stopped",
                 false,
                 {fetch(a), stop(), fetchFails(1, -1004)},
                 {"progress 0.1", "start 1", "fail-provisional 1 -999", "progress 1"}}),
    [](const auto& info) { return info.param.name; });

// A died process fails the open navigation with code 2, before or after commit, but leaves a shown
// page alone. A process ended for a command cancels the open navigation with -999 yet keeps a
// handed-over response. A fetch outlives either kind of end and reports its own failure. A
// time-out reports -1001 and swallows both WebKit's cancellation and a second time-out.
INSTANTIATE_TEST_SUITE_P(
    EndedByTheEngine, NavigationTrackerTest,
    testing::Values(
        Sequence{"WebProcessEndsWhileProvisional",
                 false,
                 {request(a), started(a), processDies(), progress(0.0), finished()},
                 {"progress 0.1", "start 1", "fail-provisional 1 2", "progress 1"}},
        Sequence{"WebProcessEndsAfterCommit",
                 false,
                 {request(a), started(a), progress(0.5), committed(), processDies(), progress(0.0)},
                 {"progress 0.1", "start 1", "progress 0.5", "commit 1", "fail 1 2", "progress 1"}},
        Sequence{"WebProcessEndsOnAShownPage", true, {processDies(), progress(0.0)}, {}},
        Sequence{"WebProcessEndedForACommandCancelsTheOpenNavigation",
                 false,
                 {request(a), started(a), committed(), stop(), processEndedForACommand(), progress(0.0)},
                 {"progress 0.1", "start 1", "commit 1", "fail 1 -999", "progress 1"}},
        Sequence{"HandedOverResponseOutlivesAWebProcessEndedForACommand",
                 false,
                 {fetch(a), handOver(a), processEndedForACommand(), started(a), committed(), progress(1.0), finished()},
                 {"progress 0.1", "start 1", "commit 1", "progress 1", "finish 1"}},
        Sequence{"HandedOverResponseIsLostWithAWebProcessThatDies",
                 false,
                 {fetch(a), handOver(a), processDies()},
                 {"progress 0.1", "start 1", "fail-provisional 1 2", "progress 1"}},
        Sequence{"FetchOutlivesTheWebProcess",
                 false,
                 {fetch(a), processDies(), fetchFails(1, -1004)},
                 {"progress 0.1", "start 1", "fail-provisional 1 -1004", "progress 1"}},
        Sequence{"TimedOutWhileProvisionalDropsWebKitsCancellation",
                 false,
                 {request(a), started(a), timeOut(1), cancelled(a), finished(), timeOut(1)},
                 {"progress 0.1", "start 1", "fail-provisional 1 -1001", "progress 1"}},
        Sequence{"TimedOutAfterCommit",
                 false,
                 {request(a), started(a), committed(), timeOut(1), cancelled(a), finished()},
                 {"progress 0.1", "start 1", "commit 1", "fail 1 -1001", "progress 1"}},
        Sequence{"TimeOutOfAnEndedNavigationIsIgnored", true, {timeOut(1)}, {}}),
    [](const auto& info) { return info.param.name; });

// A time-out that is no time at all (what a caller may set on a request) is the default one.
TEST(NavigationTrackerTimeOut, TimesEveryNavigationForAnIntervalAboveZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Both loadRequested and fetchBegan take the interval. NaN, both infinities, zero and
    // negatives all fall back to 60 s, while any finite positive value, even 1e9, is kept.
    for (const auto& [given, timed] : std::vector<std::pair<double, double>>{
             {0.5, 0.5}, {1e9, 1e9}, {nan, 60.0}, {infinity, 60.0}, {-infinity, 60.0}, {-1.0, 60.0}, {0.0, 60.0}}) {
        NavigationTracker tracker;
        tracker.loadRequested(a, given);
        // Timing for a requested load begins only with WebKit's start; the next test finds nothing
        // timed right after the request.
        tracker.loadStarted(a);
        ASSERT_TRUE(tracker.timeOut()) << given;
        EXPECT_EQ(tracker.timeOut()->interval, timed) << given;
        tracker.fetchBegan(b, given);
        ASSERT_TRUE(tracker.timeOut()) << given;
        EXPECT_EQ(tracker.timeOut()->interval, timed) << given;
    }
}

// The count runs from a navigation's start and starts again at each sign of progress; nothing is
// timed before WebKit starts a load or after the navigation has ended.
TEST(NavigationTrackerTimeOut, StartsAgainAtEachSignOfProgress) {
    // Events 0 to 11 are: request, start, progress 0.3, redirect, commit, progress 0.7, finish,
    // progress 1.0, fetch, hand-over, start and failure. The time-out after each one is kept at
    // the same index.
    NavigationTracker tracker;
    std::vector<std::optional<TimeOut>> timed;
    for (const auto& event : std::vector<Event>{request(a), started(a), progress(0.3), redirected(b), committed(),
                                                progress(0.7), finished(), progress(1.0), fetch(a), handOver(a),
                                                started(a), failed(a, -1005)}) {
        event(tracker);
        timed.push_back(tracker.timeOut());
    }
    // restarts grows at each restart of the count, so a strictly larger value means that event
    // restarted it.
    const auto since = [&](std::size_t step) { return timed.at(step).value().restarts; };
    EXPECT_EQ(timed[0], std::nullopt);
    for (std::size_t step : {1u, 2u, 3u, 4u, 5u}) ASSERT_TRUE(timed[step]) << step;
    for (std::size_t step : {2u, 3u, 4u, 5u}) EXPECT_GT(since(step), since(step - 1)) << step;
    // Once the navigation has finished, there is no time-out, and a later progress of 1.0 does not
    // start one again.
    EXPECT_EQ(timed[6], std::nullopt);
    EXPECT_EQ(timed[7], std::nullopt);
    // The fetch is timed at once as navigation 2. The hand-over and WebKit's start each restart
    // the count of that same navigation, and the failure ends it.
    for (std::size_t step : {8u, 9u, 10u}) ASSERT_TRUE(timed[step]) << step;
    EXPECT_EQ(timed[8]->id, 2u);
    EXPECT_GT(since(9), since(8));
    EXPECT_GT(since(10), since(9));
    EXPECT_EQ(timed[10]->id, 2u);
    EXPECT_EQ(timed[11], std::nullopt);
}

// timedOut() returns true only when WebKit carries the load. For a fetch in flight (navigation 1)
// it returns false, and for the load WebKit started (navigation 2) it returns true.
TEST(NavigationTrackerTimeOut, AsksToStopWebKitOnlyForALoadWebKitCarries) {
    NavigationTracker tracker;
    tracker.fetchBegan(a);
    EXPECT_FALSE(tracker.timedOut(1));
    tracker.loadRequested(b);
    tracker.loadStarted(b);
    EXPECT_TRUE(tracker.timedOut(2));
}

}  // namespace
}  // namespace platform::webkit::gtk
