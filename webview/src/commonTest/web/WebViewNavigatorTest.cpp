/*
 * Tests WebViewNavigator together with WebViewNavigatorHost. Navigator commands launch tasks on
 * the navigator's scope, and those tasks emit NavigationEvents into a stream.
 * handleNavigationEvents runs as a loop that takes each event and carries it out on an IWebView
 * handle, here a RecordingWebView that records each call as text. The fixture owns separate scopes
 * for commands and loops, and tests drive every task with runUntilIdle. They then check the
 * recorded calls, the captured log and the flags the host writes.
 */
#include "web/WebViewNavigator.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/coroutines/testing/ManualDispatcher.h"
#include "platform/coroutines/testing/RunLoop.h"
#include "platform/log/testing/CapturedLog.h"
#include "webview/testing/RecordingWebView.h"

namespace webview {
namespace {

using platform::coroutines::CoroutineScope;
using platform::coroutines::Job;
using platform::coroutines::testing::ManualDispatcher;
using platform::coroutines::testing::runUntilIdle;
using platform::logging::Severity;
using platform::logging::testing::CapturedLog;
using platform::logging::testing::LogLine;
using testing::RecordingWebView;
using Calls = std::vector<std::string>;

class NavigatorTest : public ::testing::Test {
protected:
    // Cancelling both scopes and then running pending work lets launched tasks wind down before
    // the test ends.
    ~NavigatorTest() override {
        commandScope.cancel();
        loopScope.cancel();
        runUntilIdle();
    }

    std::shared_ptr<Job> startLoop(std::shared_ptr<IWebView> webView) {
        // The loop captures shared_ptr copies, so it keeps navigator and handle alive while it
        // runs. The returned Job lets a test cancel just this loop.
        return loopScope.launch([navigator = navigator, webView] {
            return WebViewNavigatorHost::handleNavigationEvents(navigator, webView);
        });
    }

    CoroutineScope commandScope = CoroutineScope::create();
    CoroutineScope loopScope = CoroutineScope::create();
    // Commands launch on commandScope, so cancelling that scope stops them without touching the
    // loops.
    std::shared_ptr<WebViewNavigator> navigator = std::make_shared<WebViewNavigator>(commandScope);
    std::shared_ptr<RecordingWebView> webView = std::make_shared<RecordingWebView>();
};

TEST_F(NavigatorTest, ANeverUsedNavigatorHandsALoopNothing) {
    startLoop(webView);
    runUntilIdle();
    // With no command issued, the loop takes nothing and calls nothing on the handle, and both
    // flags start false.
    EXPECT_EQ(webView->calls, Calls{});
    EXPECT_FALSE(navigator->canGoBack());
    EXPECT_FALSE(navigator->canGoForward());
}

TEST_F(NavigatorTest, OfCommandsIssuedBeforeAnyLoopOnlyTheLatestIsCarriedOut) {
    navigator->reload();
    navigator->navigateBack();
    navigator->loadUrl("https://example.test/", {{"X-A", "1"}});
    runUntilIdle();
    startLoop(webView);
    runUntilIdle();
    // With no loop listening, each command replaces the held event, so reload and navigateBack are
    // lost and only loadUrl arrives.
    EXPECT_EQ(webView->calls, Calls{"loadUrl https://example.test/ {X-A=1}"});
}

TEST_F(NavigatorTest, CommandsIssuedWhileALoopListensAreAllCarriedOutInOrder) {
    startLoop(webView);
    runUntilIdle();
    navigator->navigateBack();
    navigator->navigateForward();
    navigator->reload();
    navigator->stopLoading();
    navigator->postUrl("https://example.test/form", {1, -1});
    navigator->loadUrl("https://example.test/next", {});
    runUntilIdle();
    // With a loop listening, every command is delivered, in the order it was issued.
    EXPECT_EQ(webView->calls, (Calls{"goBack", "goForward", "reload", "stopLoading",
                                     "postUrl https://example.test/form [1, -1]",
                                     "loadUrl https://example.test/next {}"}));
}

// Every command of a burst waits at once, each in a task of its own, for the loop to take the one
// before it.
TEST_F(NavigatorTest, ALargeBurstIssuedBeforeTheLoopRunsAgainIsCarriedOutInFullAndInOrder) {
    startLoop(webView);
    runUntilIdle();
    Calls expected;
    // All 5000 commands are issued before the loop runs again. Each waits in its own task, so none
    // is dropped and their order holds.
    for (int i = 0; i < 5000; ++i) {
        const std::string url = "https://example.test/" + std::to_string(i);
        navigator->loadUrl(url, {});
        expected.push_back("loadUrl " + url + " {}");
    }
    runUntilIdle();
    EXPECT_EQ(webView->calls, expected);
}

TEST_F(NavigatorTest, ALoopStartedAgainCarriesOutTheLatestCommandAgainOnTheNewHandle) {
    auto first = startLoop(webView);
    navigator->reload();
    runUntilIdle();
    first->cancel();
    runUntilIdle();

    // The event stays held after the first loop took it, so a new loop on a fresh handle carries
    // it out again.
    auto second = std::make_shared<RecordingWebView>();
    startLoop(second);
    runUntilIdle();

    // The first handle saw reload once, before its loop was cancelled.
    EXPECT_EQ(webView->calls, Calls{"reload"});
    EXPECT_EQ(second->calls, Calls{"reload"});
}

// The loop's task is started on a dispatcher that the test never runs again, so only the main
// dispatcher can carry the events out.
TEST_F(NavigatorTest, TheLoopCarriesOutEventsOnTheMainDispatcherWhereverItStarted) {
    ManualDispatcher elsewhere;
    const auto scope = CoroutineScope::create(elsewhere);
    scope.launch([navigator = navigator, webView = webView] {
        return WebViewNavigatorHost::handleNavigationEvents(navigator, webView);
    });
    // Running elsewhere once only starts the loop, and the test never runs it again before
    // cancelling.
    elsewhere.runAll();
    navigator->reload();
    navigator->navigateBack();
    runUntilIdle();
    EXPECT_EQ(webView->calls, (Calls{"reload", "goBack"}));
    // Nothing is left pending on elsewhere, so the events were carried out on the main dispatcher.
    EXPECT_EQ(elsewhere.pending(), 0u);
    scope.cancel();
    runUntilIdle();
    // After the cancel, this run lets the cancelled task finish on the dispatcher it started on.
    elsewhere.runAll();
}

// The stream holds one event and buffers nothing more: while the loop has yet to take the held
// event, the next command's task waits, and cancelling its scope then loses it.
TEST_F(NavigatorTest, ACommandWaitsWhileTheLoopHasYetToTakeTheHeldOne) {
    ManualDispatcher commands;
    const auto commandTasks = CoroutineScope::create(commands);
    auto paced = std::make_shared<WebViewNavigator>(commandTasks);
    // paced launches its commands on the manual dispatcher, so they start only when
    // commands.runAll is called.
    loopScope.launch([paced, webView = webView] { return WebViewNavigatorHost::handleNavigationEvents(paced, webView); });
    runUntilIdle();

    paced->reload();
    paced->navigateBack();
    paced->navigateForward();
    // All three tasks start: reload becomes the held event, and navigateBack and navigateForward
    // wait because the loop has not yet run to take it.
    commands.runAll();
    // Cancelling now drops the two waiting commands, so only reload reaches the handle.
    commandTasks.cancel();
    commands.runAll();
    runUntilIdle();
    EXPECT_EQ(webView->calls, Calls{"reload"});
}

TEST_F(NavigatorTest, AfterItsScopeIsCancelledACommandEmitsNothing) {
    navigator->reload();
    runUntilIdle();
    // After this cancel, navigateBack emits nothing, so a loop started later still finds reload
    // held.
    commandScope.cancel();
    navigator->navigateBack();
    runUntilIdle();
    startLoop(webView);
    runUntilIdle();
    EXPECT_EQ(webView->calls, Calls{"reload"});
}

TEST_F(NavigatorTest, AnEventTakenAfterTheLoopWasCancelledIsNotCarriedOut) {
    class CancellingWebView : public RecordingWebView {
    public:
        std::shared_ptr<Job> loop;
        void goBack() override {
            RecordingWebView::goBack();
            // Cancelling the loop from inside goBack means the reload that follows is taken after
            // cancellation and is not carried out.
            loop->cancel();
        }
    };
    auto cancelling = std::make_shared<CancellingWebView>();
    cancelling->loop = startLoop(cancelling);
    runUntilIdle();
    navigator->navigateBack();
    navigator->reload();
    runUntilIdle();
    EXPECT_EQ(cancelling->calls, Calls{"goBack"});
}

TEST_F(NavigatorTest, TwoLoopsOnOneNavigatorEachCarryOutEveryEvent) {
    auto other = std::make_shared<RecordingWebView>();
    startLoop(webView);
    // Each loop receives every event, so the stream delivers to all loops rather than splitting
    // events between them.
    startLoop(other);
    runUntilIdle();
    navigator->reload();
    navigator->navigateBack();
    navigator->stopLoading();
    runUntilIdle();
    EXPECT_EQ(webView->calls, (Calls{"reload", "goBack", "stopLoading"}));
    EXPECT_EQ(other->calls, webView->calls);
}

TEST_F(NavigatorTest, LoadHtmlReachesTheHandleByNameWithMimeTypeBeforeEncoding) {
    startLoop(webView);
    runUntilIdle();
    navigator->loadHtml("hi", "b", std::nullopt, std::nullopt, std::nullopt);
    // The arguments are html, baseUrl, mimeType, encoding, historyUrl, and the handle receives
    // each one under its own name.
    navigator->loadHtml("hi", std::nullopt, "a", "b", "h");
    runUntilIdle();
    EXPECT_EQ(webView->calls, (Calls{"loadHtml html=hi baseUrl=b mimeType=null encoding=null historyUrl=null",
                                     "loadHtml html=hi baseUrl=null mimeType=a encoding=b historyUrl=h"}));
}

TEST_F(NavigatorTest, OnlyAScriptIsLoggedBeforeItReachesTheHandleWithItsCallbackUnchanged) {
    CapturedLog log;
    // Each script call records the last line logged before it.
    class LogReadingWebView : public RecordingWebView {
    public:
        explicit LogReadingWebView(const CapturedLog& log) : log_(log) {}
        std::vector<std::string> lastLineBeforeScript;
        void evaluateJavaScript(const std::string& script, const Callback<std::string>& callback) override {
            const auto lines = log_.messages();
            // The log line recorded here shows that the log line was written before the handle was
            // called.
            lastLineBeforeScript.push_back(lines.empty() ? "nothing" : lines.back());
            RecordingWebView::evaluateJavaScript(script, callback);
        }

    private:
        const CapturedLog& log_;
    };
    auto webView = std::make_shared<LogReadingWebView>(log);
    Callback<std::string> callback([](std::string) {});
    startLoop(webView);
    runUntilIdle();
    navigator->navigateBack();
    // A nullptr callback arrives as an empty callback and is recorded as "without callback".
    navigator->evaluateJavaScript("1+1", nullptr);
    navigator->evaluateJavaScript("document.title", callback);
    navigator->loadUrl("https://example.test/", {});
    runUntilIdle();

    // Only script events are logged, at Info; goBack and loadUrl leave no line.
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{
                               {Severity::Info, "Received NavigationEvent.EvaluateJavaScript: 1+1"},
                               {Severity::Info, "Received NavigationEvent.EvaluateJavaScript: document.title"}}));
    EXPECT_EQ(webView->calls, (Calls{"goBack", "evaluateJavaScript 1+1 without callback",
                                     "evaluateJavaScript document.title with callback",
                                     "loadUrl https://example.test/ {}"}));
    ASSERT_EQ(webView->scriptCallbacks.size(), 2u);
    EXPECT_FALSE(webView->scriptCallbacks[0]);
    // The handle receives the same callback identity that was passed in.
    EXPECT_EQ(webView->scriptCallbacks[1], callback);
    EXPECT_EQ(webView->lastLineBeforeScript, (std::vector<std::string>{
                                                 "Received NavigationEvent.EvaluateJavaScript: 1+1",
                                                 "Received NavigationEvent.EvaluateJavaScript: document.title"}));
}

TEST_F(NavigatorTest, AFailingOperationIsReportedAndTheLoopGoesOn) {
    class FailingWebView : public RecordingWebView {
    public:
        // reload throws without calling the base, so the handle records nothing for it. The loop
        // logs an Error naming the event and the exception text, then goes on to goBack.
        void reload() override { throw std::runtime_error("engine gone"); }
    };
    auto failing = std::make_shared<FailingWebView>();
    CapturedLog log;
    startLoop(failing);
    runUntilIdle();
    navigator->reload();
    navigator->navigateBack();
    runUntilIdle();
    EXPECT_EQ(failing->calls, Calls{"goBack"});
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{Severity::Error, "NavigationEvent Reload failed: engine gone"}}));
}

TEST_F(NavigatorTest, TheHostWritesTheFlags) {
    // Only the host sets the flags, and each flag changes independently of the other.
    WebViewNavigatorHost::setCanGoBack(*navigator, true);
    EXPECT_TRUE(navigator->canGoBack());
    EXPECT_FALSE(navigator->canGoForward());
    WebViewNavigatorHost::setCanGoForward(*navigator, true);
    WebViewNavigatorHost::setCanGoBack(*navigator, false);
    EXPECT_FALSE(navigator->canGoBack());
    EXPECT_TRUE(navigator->canGoForward());
}

}  // namespace
}  // namespace webview
