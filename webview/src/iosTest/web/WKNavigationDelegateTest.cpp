/*
 * Tests the navigation delegate's handlers, called directly on a fake view, for what each writes
 * into the state and the navigator and where its log line falls. The fake engine's reports set
 * what the view shows (URL, title, progress, history), and the handlers then read it. A WriteLog
 * records every write and, once interleaved with the captured log, places the log lines among
 * them. On teardown the fixture cancels the navigator's coroutine scope and drains the run loop.
 */
#include "web/WKNavigationDelegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/coroutines/testing/RunLoop.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/log/testing/CapturedLog.h"
#include "web/FakeEngine.h"
#include "web/LogLinePrinter.h"
#include "web/WebViewStateWriter.h"
#include "web/WriteLog.h"

namespace webview {
namespace {

using platform::foundation::NSError;
using platform::logging::Severity;
using platform::logging::testing::CapturedLog;
using platform::logging::testing::LogLine;
using platform::webkit::WKNavigation;
using ::testing::ElementsAre;

class DelegateTest : public ::testing::Test {
protected:
    // Cancelling first and then draining lets any work the navigator started end before the
    // members it uses are destroyed.
    ~DelegateTest() override {
        scope.cancel();
        platform::coroutines::testing::runUntilIdle();
    }
    void start() { delegate->webViewDidStartProvisionalNavigation(*web.view, navigation); }
    void commit() { delegate->webViewDidCommitNavigation(*web.view, navigation); }
    void finish() { delegate->webViewDidFinishNavigation(*web.view, navigation); }
    void fail(std::int64_t code, const std::string& description) {
        delegate->webViewDidFailProvisionalNavigation(*web.view, navigation,
                                                      NSError::errorWithDomain("NSURLErrorDomain", code, description));
    }

    testing::FakeWebView web;
    std::shared_ptr<WKNavigation> navigation = std::make_shared<WKNavigation>();
    // The initial content is a URL, but the delegate takes lastLoadedUrl from the view, as the
    // null-URL test shows.
    std::shared_ptr<WebViewState> state = std::make_shared<WebViewState>(WebContent::Url{"https://start.test/", {}});
    platform::coroutines::CoroutineScope scope = platform::coroutines::CoroutineScope::create();
    std::shared_ptr<WebViewNavigator> navigator = std::make_shared<WebViewNavigator>(scope);
    std::shared_ptr<WKNavigationDelegate> delegate = std::make_shared<WKNavigationDelegate>(state, navigator);
    CapturedLog log;
    testing::WriteLog writes;
};

TEST_F(DelegateTest, EachPhaseWritesWhatTheViewShowsInOrderAndThenLogsItsLine) {
    // Recording starts before the reports, but those change only the view, so the first entry
    // comes from start.
    writes.followAll(*state, *navigator);
    writes.interleave(log);
    web.engine->report().didChangeURL("https://a.test/page");
    web.engine->report().didChangeTitle("Page A");
    web.engine->report().didChangeEstimatedProgress(0.1);
    web.engine->report().didChangeBackForward(true, true);

    start();
    commit();
    finish();
    fail(-1004, "refused");
    writes.takeLogLines();

    // start writes progress 0, the URL and an empty error list; commit writes the view's progress;
    // finish writes the title, Finished and both history flags; fail appends an error. In each
    // phase the log line comes after its writes.
    EXPECT_THAT(writes.entries,
                ElementsAre("loadingState=Loading(progress=0.0)", "lastLoadedUrl=https://a.test/page", "errors=[]",
                            "log didStartProvisionalNavigation", "loadingState=Loading(progress=0.1)",
                            "log didCommitNavigation", "pageTitle=Page A", "loadingState=Finished", "canGoBack=true",
                            "canGoForward=true", "log didFinishNavigation", "errors=[WebViewError(code=-1004, description=refused)]",
                            "log didFailNavigation"));
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{Severity::Info, "didStartProvisionalNavigation"},
                                         LogLine{Severity::Info, "didCommitNavigation"},
                                         LogLine{Severity::Info, "didFinishNavigation"},
                                         LogLine{Severity::Info, "didFailNavigation"}));
}

TEST_F(DelegateTest, CommitWritesTheFloatNearestToTheEstimatedProgress) {
    // Progress is a double in the view and a float in the state; 1/3 shows the stored value is the
    // nearest float, not an exact copy.
    const std::vector<double> progresses = {0.1, 0.0, 1.0 / 3.0, 0.7};
    for (double progress : progresses) {
        web.engine->report().didChangeEstimatedProgress(progress);
        commit();
        EXPECT_EQ(state->loadingState(), LoadingState(LoadingState::Loading{static_cast<float>(progress)})) << progress;
    }
}

TEST_F(DelegateTest, WithoutUrlOrTitleTheUrlBecomesTheTextNullAndTheTitleIsCleared) {
    // Setting a title first shows that finish clears it when the view has none, rather than
    // leaving the old one.
    WebViewStateWriter::setPageTitle(*state, "Earlier title");
    ASSERT_EQ(web.view->URL(), nullptr);

    start();
    // With no URL in the view, start writes the four-letter text null, not an empty value.
    EXPECT_EQ(state->lastLoadedUrl(), std::optional<std::string>("null"));
    WebViewStateWriter::setLastLoadedUrl(*state, "https://elsewhere.test/");
    // finish writes the URL as well, overwriting the value set just before it.
    finish();
    EXPECT_EQ(state->lastLoadedUrl(), std::optional<std::string>("null"));
    EXPECT_EQ(state->pageTitle(), std::nullopt);
}

TEST_F(DelegateTest, FinishWritesBothHistoryFlagsAsTheViewHasThem) {
    web.engine->report().didChangeBackForward(true, true);
    finish();
    EXPECT_TRUE(navigator->canGoBack());
    EXPECT_TRUE(navigator->canGoForward());
    web.engine->report().didChangeBackForward(false, false);
    finish();
    EXPECT_FALSE(navigator->canGoBack());
    EXPECT_FALSE(navigator->canGoForward());
}

TEST_F(DelegateTest, AFailureKeepsTheLowThirtyTwoBitsOfItsCodeAsASignedNumber) {
    // Each code is cut to its low 32 bits and read as signed: 2^32 + 7 keeps 7, 2^31 becomes
    // INT32_MIN, and -2^32 - 1 becomes -1. Small negative codes pass through unchanged.
    const std::vector<std::pair<std::int64_t, std::int32_t>> codes = {
        {(std::int64_t{1} << 32) + 7, 7},
        {-999, -999},
        {-1004, -1004},
        {std::int64_t{1} << 31, INT32_MIN},
        {-(std::int64_t{1} << 32) - 1, -1},
    };
    for (const auto& [code, kept] : codes) {
        // start before each fail clears the list, so each case finds exactly one error.
        start();
        fail(code, "failed");
        ASSERT_EQ(state->errorsForCurrentRequest().size(), 1u) << code;
        EXPECT_EQ(state->errorsForCurrentRequest().get(0), (WebViewError{kept, "failed"})) << code;
    }
}

TEST_F(DelegateTest, FailuresBeforeCommitAccumulateInOrderUntilTheNextStartAndTouchNothingElse) {
    web.engine->report().didChangeURL("https://a.test/");
    start();
    WebViewStateWriter::setPageTitle(*state, "Title");
    log.clear();
    // Recording begins after start and the title write, so only the two failures are recorded.
    writes.followAll(*state, *navigator);

    fail(-1004, "Could not connect to the server.");
    fail(-999, "cancelled");

    EXPECT_THAT(writes.entries,
                ElementsAre("errors=[WebViewError(code=-1004, description=Could not connect to the server.)]",
                            "errors=[WebViewError(code=-1004, description=Could not connect to the server.), "
                            "WebViewError(code=-999, description=cancelled)]"));
    // Failures leave the loading state where start put it, at progress 0.
    EXPECT_EQ(state->loadingState(), LoadingState(LoadingState::Loading{0.0f}));
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{Severity::Info, "didFailNavigation"},
                                         LogLine{Severity::Info, "didFailNavigation"}));

    // Setting Finished by hand shows that the next start resets the loading state as well as
    // clearing the errors.
    WebViewStateWriter::setLoadingState(*state, LoadingState::Finished{});
    start();
    EXPECT_EQ(state->errorsForCurrentRequest().size(), 0u);
    EXPECT_EQ(state->loadingState(), LoadingState(LoadingState::Loading{0.0f}));
}

// Through the web view's own dispatch: the delegate implements no after-commit failure.
TEST_F(DelegateTest, AFailureAfterCommitChangesNothingAndLogsNothing) {
    // Here the delegate is installed on the view, and the engine's reports go through the view's
    // own dispatch; the fake engine numbers this load's navigation 1.
    web.view->setNavigationDelegate(delegate);
    auto request = platform::foundation::NSURLRequest::initWithURL(platform::foundation::NSURL::URLWithString("https://a.test/"));
    ASSERT_TRUE(web.view->loadRequest(request));
    web.engine->report().didStartProvisionalNavigation(1);
    web.engine->report().didCommitNavigation(1);
    const auto loadingAtCommit = state->loadingState();
    log.clear();
    writes.followAll(*state, *navigator);

    // A failure after commit goes to a handler the delegate does not implement, so state, errors
    // and log all stay as they were.
    web.engine->report().didFailNavigation(1, NSError::errorWithDomain("NSURLErrorDomain", -1005, "lost"));

    EXPECT_TRUE(writes.entries.empty());
    EXPECT_EQ(state->loadingState(), loadingAtCommit);
    EXPECT_EQ(state->errorsForCurrentRequest().size(), 0u);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace webview
