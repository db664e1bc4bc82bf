// The scripted engine behind a real WKWebView: each test describes pages, pumps the main loop and
// checks the whole order of what the delegate and an observer saw, and what reached the "network".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/coroutines/testing/RunLoop.h"
#include "platform/foundation/Foundation.h"
#include "platform/log/testing/CapturedLog.h"
#include "platform/webkit/WebKit.h"
#include "platform/webkit/testing/ScriptedEngine.h"

namespace platform::webkit::testing {
namespace {

using foundation::NSError;
using foundation::NSNumber;
using ::testing::Contains;
using ::testing::ElementsAre;
using coroutines::testing::runUntilIdle;

// Delegate phases and property changes in one log, so their relative order shows.
class Recorder : public foundation::NSObject, public WKNavigationDelegate {
public:
    // Each delegate phase is logged as a word, and failures with their error code.
    void webViewDidStartProvisionalNavigation(WKWebView&, const std::shared_ptr<WKNavigation>&) override { log.push_back("start"); }
    void webViewDidCommitNavigation(WKWebView&, const std::shared_ptr<WKNavigation>&) override { log.push_back("commit"); }
    void webViewDidFinishNavigation(WKWebView&, const std::shared_ptr<WKNavigation>&) override { log.push_back("finish"); }
    void webViewDidFailProvisionalNavigation(WKWebView&, const std::shared_ptr<WKNavigation>&,
                                             const std::shared_ptr<NSError>& error) override {
        log.push_back("failProvisional " + std::to_string(error->code()));
    }
    void webViewDidFailNavigation(WKWebView&, const std::shared_ptr<WKNavigation>&, const std::shared_ptr<NSError>& error) override {
        log.push_back("fail " + std::to_string(error->code()));
    }
    void observeValueForKeyPath(const std::optional<std::string>& keyPath, const foundation::id&,
                                const std::shared_ptr<foundation::NSDictionary>& change, void*) override {
        // Logs the key and the new value's description; numbers print as the expectations below
        // show, e.g. progress 1.0 as 1 and false as 0.
        log.push_back(*keyPath + "=" + change->objectForKey(foundation::NSKeyValueChangeNewKey)->description());
    }
    std::vector<std::string> log;
};

class ScriptedEngineTest : public ::testing::Test {
protected:
    // The web is installed before the view is created, so the view's engine is the scripted one
    // and engine() finds it first.
    ScriptedEngineTest() {
        web.install();
        view = WKWebView::initWithFrame(uikit::CGRectZero, WKWebViewConfiguration::init());
        view->setNavigationDelegate(recorder);
    }

    void observe(std::initializer_list<const char*> keyPaths) {
        // Observed keys log into the same Recorder as the delegate phases.
        for (auto keyPath : keyPaths) view->addObserver(recorder, keyPath, foundation::NSKeyValueObservingOptionNew, nullptr);
    }
    std::shared_ptr<WKNavigation> load(const std::string& url) {
        return view->loadRequest(foundation::NSURLRequest::initWithURL(foundation::NSURL::URLWithString(url)));
    }
    // at() throws instead of reading past the end when the view's engine is already gone.
    ScriptedEngine& engine() { return *web.engines().at(0); }

    // Declared first, so the web is destroyed last, after the view and the engine that refers to
    // it.
    ScriptedWeb web;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<WKWebView> view;
};

TEST_F(ScriptedEngineTest, PlaysALoadThroughTheMainLoop) {
    // Trace: the start step gives start, the URL and 0.1; then commit; then 0.3 and 0.7; then 1
    // and the title; then finish. canGoBack stays false, so it never appears.
    web.addPage("https://x/", {.title = "Home", .progressSteps = {0.3, 0.7}});
    observe({"estimatedProgress", "title", "URL", "canGoBack"});

    ASSERT_TRUE(load("https://x/"));
    EXPECT_TRUE(recorder->log.empty()) << "nothing is reported before the main loop runs";
    runUntilIdle();

    EXPECT_THAT(recorder->log, ElementsAre("start", "URL=https://x/", "estimatedProgress=0.1", "commit",
                                           "estimatedProgress=0.3", "estimatedProgress=0.7", "estimatedProgress=1",
                                           "title=Home", "finish"));
    EXPECT_FALSE(view->canGoBack());
}

TEST_F(ScriptedEngineTest, RecordsRequestsAndCallsInOrder) {
    // The user agent is read when each load begins: the load goes out as Agent/2, and the reload,
    // made after the agent was cleared, goes out with the default agent but the same method,
    // header and body.
    view->setCustomUserAgent("Agent/2");
    auto request = foundation::NSMutableURLRequest::initWithURL(foundation::NSURL::URLWithString("https://x/form"));
    request->setHTTPMethod("POST");
    request->setHTTPBody(foundation::NSData::initWithBytes("a=1", 3));
    // Value first, then the header name.
    request->setValueForHTTPHeaderField("yes", "X-Extra");
    view->loadRequest(request);
    view->setCustomUserAgent(std::nullopt);
    view->setAllowsBackForwardNavigationGestures(true);
    runUntilIdle();
    view->reload();
    runUntilIdle();

    EXPECT_THAT(web.calls(), ElementsAre("setCustomUserAgent Agent/2", "loadRequest https://x/form", "setCustomUserAgent nil",
                                         "setAllowsBackForwardNavigationGestures true", "reload"));
    const std::map<std::string, std::string> headers{{"X-Extra", "yes"}};
    EXPECT_THAT(web.requests(),
                ElementsAre(RecordedRequest{"https://x/form", "POST", headers, "a=1", "Agent/2"},
                            RecordedRequest{"https://x/form", "POST", headers, "a=1", ScriptedWeb::defaultUserAgent}));
}

TEST_F(ScriptedEngineTest, FollowsRedirectsBeforeCommit) {
    // Two requests go out, but only the page reached is committed and kept in history.
    web.addPage("https://x/old", {.redirectTo = "https://x/new"});
    web.addPage("https://x/new", {.title = "New"});
    observe({"URL"});
    load("https://x/old");
    runUntilIdle();

    EXPECT_THAT(recorder->log, ElementsAre("start", "URL=https://x/old", "URL=https://x/new", "commit", "finish"));
    ASSERT_EQ(web.requests().size(), 2u);
    EXPECT_EQ(web.requests()[1].url, "https://x/new");
    EXPECT_THAT(engine().history(), ElementsAre("https://x/new"));
}

TEST_F(ScriptedEngineTest, FailureBeforeCommitRevertsTheURLAndNeverFinishes) {
    web.addPage("https://down/", {.failBeforeCommit = NSError::errorWithDomain(foundation::NSURLErrorDomain,
                                                                               foundation::NSURLErrorCannotConnectToHost,
                                                                               "Could not connect to the server.")});
    // Observed only after the first load, so its phases appear without property changes.
    load("https://x/");
    runUntilIdle();
    observe({"URL", "title"});
    // Trace: start, the URL moves to the failing page, reverts to the committed page, then the
    // provisional failure; no title and no finish.
    load("https://down/");
    runUntilIdle();

    EXPECT_THAT(recorder->log, ElementsAre("start", "commit", "finish", "start", "URL=https://down/", "URL=https://x/",
                                           "failProvisional -1004"));
    EXPECT_EQ(view->URL()->absoluteString(), "https://x/");
    EXPECT_THAT(engine().history(), ElementsAre("https://x/"));
}

TEST_F(ScriptedEngineTest, FailureAfterCommitGoesToDidFail) {
    // No progress steps, so the commit is followed straight by the failure.
    web.addPage("https://x/", {.progressSteps = {}, .failAfterCommit = NSError::errorWithDomain(foundation::NSURLErrorDomain, -1005)});
    load("https://x/");
    runUntilIdle();
    EXPECT_THAT(recorder->log, ElementsAre("start", "commit", "fail -1005"));
}

TEST_F(ScriptedEngineTest, ANewLoadOrAStopCancelsTheOneInProgress) {
    load("https://x/a");
    // a has started, so loading b queues a's cancellation ahead of b's steps.
    engine().advance();  // started
    load("https://x/b");
    runUntilIdle();
    load("https://x/c");
    // Plays c's start, commit and first progress step without running the main loop.
    engine().advance();
    engine().advance();
    engine().advance();  // committed
    // c has committed, so stopping reports fail rather than failProvisional, on the next turn.
    view->stopLoading();
    runUntilIdle();

    EXPECT_THAT(recorder->log, ElementsAre("start", "failProvisional -999", "start", "commit", "finish", "start", "commit", "fail -999"));
    // Nothing remains queued once the cancellation has played.
    EXPECT_FALSE(engine().isLoading());
}

TEST_F(ScriptedEngineTest, BackAndForwardWalkTheHistory) {
    load("https://x/1");
    runUntilIdle();
    // Nothing is behind index 0: goBack returns nil, though the call still shows in calls().
    EXPECT_EQ(view->goBack(), nullptr) << "nothing behind the first page";
    load("https://x/2");
    runUntilIdle();
    EXPECT_TRUE(view->canGoBack());

    observe({"canGoBack", "canGoForward", "URL"});
    // Going back commits at index 0 of two entries, which flips both flags.
    ASSERT_TRUE(view->goBack());
    runUntilIdle();
    EXPECT_THAT(recorder->log, ::testing::IsSupersetOf({"URL=https://x/1", "canGoBack=0", "canGoForward=1"}));

    view->goForward();
    runUntilIdle();
    EXPECT_TRUE(view->canGoBack());
    EXPECT_FALSE(view->canGoForward());
    EXPECT_EQ(engine().historyIndex(), 1);
    EXPECT_THAT(web.calls(), ElementsAre("loadRequest https://x/1", "goBack", "loadRequest https://x/2", "goBack", "goForward"));
}

TEST_F(ScriptedEngineTest, LoadingHTMLReachesNoNetworkAndKeepsNoHistoryWithoutABase) {
    observe({"URL"});
    // Without a base the page is about:blank and history stays empty; with one, the base is
    // pushed. Neither reaches the request list.
    view->loadHTMLString("<p>hi</p>", nullptr);
    runUntilIdle();
    view->loadHTMLString("<p>hi</p>", foundation::NSURL::URLWithString("https://base/"));
    runUntilIdle();

    EXPECT_TRUE(web.requests().empty());
    EXPECT_THAT(web.calls(), ElementsAre("loadHTMLString nil", "loadHTMLString https://base/"));
    EXPECT_THAT(engine().history(), ElementsAre("https://base/"));
    EXPECT_THAT(recorder->log, ElementsAre("start", "URL=about:blank", "commit", "finish", "start", "URL=https://base/",
                                           "commit", "finish"));
}

TEST_F(ScriptedEngineTest, StepsWaitForTheTestWhenAutoplayIsOff) {
    // Turned off before the load, so no idle source is scheduled and runUntilIdle plays nothing.
    web.setAutoplay(false);
    load("https://x/");
    runUntilIdle();
    EXPECT_TRUE(recorder->log.empty());
    EXPECT_TRUE(engine().advance());
    EXPECT_THAT(recorder->log, ElementsAre("start"));
    // No redirect, so the second step is the commit.
    EXPECT_TRUE(engine().advance());
    EXPECT_THAT(recorder->log, ElementsAre("start", "commit"));

    // Turning autoplay back on schedules the rest: progress, title and finish.
    web.setAutoplay(true);
    runUntilIdle();
    EXPECT_THAT(recorder->log, ElementsAre("start", "commit", "finish"));
    EXPECT_FALSE(engine().advance());
}

TEST_F(ScriptedEngineTest, AnswersScriptsLaterWithTheirResultOrError) {
    // An unknown script answers nil / nil; all three answers arrive only once the loop runs, in
    // the order asked.
    web.addScript("1+1", {.result = NSNumber::numberWithLongLong(2)});
    web.addScript("throw 1", {.error = NSError::errorWithDomain("WKErrorDomain", 4, "A JavaScript exception occurred")});
    std::vector<std::string> answers;
    auto answer = [&](foundation::id result, std::shared_ptr<NSError> error) {
        answers.push_back((result ? result->description() : "nil") + " / " + (error ? error->description() : "nil"));
    };
    view->evaluateJavaScript("1+1", answer);
    view->evaluateJavaScript("throw 1", answer);
    view->evaluateJavaScript("unknown()", answer);
    EXPECT_TRUE(answers.empty());
    runUntilIdle();

    EXPECT_THAT(answers, ElementsAre("2 / nil", "nil / Error Domain=WKErrorDomain Code=4 \"A JavaScript exception occurred\"",
                                     "nil / nil"));
    EXPECT_THAT(web.calls(), ElementsAre("evaluateJavaScript 1+1", "evaluateJavaScript throw 1", "evaluateJavaScript unknown()"));
}

TEST_F(ScriptedEngineTest, ViewReleasedMidNavigationStopsReporting) {
    load("https://x/");
    // Plays the start only; the view is then dropped mid-navigation.
    engine().advance();
    std::weak_ptr<WKWebView> watch = view;
    // The view clears itself as client, and its engine unregisters and removes its idle source, so
    // the remaining steps never play.
    view.reset();
    ASSERT_TRUE(watch.expired());
    EXPECT_TRUE(web.engines().empty());
    runUntilIdle();
    EXPECT_THAT(recorder->log, ElementsAre("start"));
}

// A delegate that drops its view from inside a report, as a screen that closes on finish would.
class Dropper : public foundation::NSObject, public WKNavigationDelegate {
public:
    // Holds a reference to the fixture's pointer, so resetting it destroys the view from inside
    // the report.
    explicit Dropper(std::shared_ptr<WKWebView>& view) : view_(view) {}
    void webViewDidFinishNavigation(WKWebView&, const std::shared_ptr<WKNavigation>&) override { view_.reset(); }
    void webViewDidFailProvisionalNavigation(WKWebView&, const std::shared_ptr<WKNavigation>&,
                                             const std::shared_ptr<NSError>&) override {
        view_.reset();
    }
    void webViewDidFailNavigation(WKWebView&, const std::shared_ptr<WKNavigation>&, const std::shared_ptr<NSError>&) override {
        view_.reset();
    }

private:
    std::shared_ptr<WKWebView>& view_;
};

TEST_F(ScriptedEngineTest, ADelegateMayDropTheViewFromItsLastReport) {
    // Each case ends the navigation differently; in each, the last report drops the view, and with
    // it the engine whose step is still on the stack.
    auto failure = NSError::errorWithDomain(foundation::NSURLErrorDomain, foundation::NSURLErrorCannotFindHost);
    const struct {
        const char* name;
        ScriptedPage page;
    } cases[] = {
        {"finish", {}},
        {"failure before commit", {.failBeforeCommit = failure}},
        {"failure after commit", {.failAfterCommit = failure}},
    };
    for (const auto& [name, page] : cases) {
        SCOPED_TRACE(name);
        // A new view for each case; addPage replaces the page at the same URL.
        view = WKWebView::initWithFrame(uikit::CGRectZero, WKWebViewConfiguration::init());
        auto dropper = std::make_shared<Dropper>(view);
        view->setNavigationDelegate(dropper);
        web.addPage("https://x/", page);
        load("https://x/");
        runUntilIdle();
        EXPECT_EQ(view, nullptr);
        EXPECT_TRUE(web.engines().empty());
    }
}

// Its finish report counts, then throws, so the exception has to stop at the step source.
class Thrower : public foundation::NSObject, public WKNavigationDelegate {
public:
    void webViewDidFinishNavigation(WKWebView&, const std::shared_ptr<WKNavigation>&) override {
        ++finished;
        throw std::runtime_error("delegate broke");
    }
    int finished = 0;
};

TEST_F(ScriptedEngineTest, ExceptionsFromAppCodeAreLoggedAndTheLoopGoesOn) {
    logging::testing::CapturedLog captured;
    auto thrower = std::make_shared<Thrower>();
    view->setNavigationDelegate(thrower);

    load("https://x/");
    // The handler throws from deferred work, a separate path from the throwing delegate.
    view->evaluateJavaScript("1+1", [](foundation::id, std::shared_ptr<NSError>) { throw std::runtime_error("handler broke"); });
    runUntilIdle();
    // The finish step ended the first navigation before the throwing report, so the second load
    // starts clean and also finishes, making two.
    load("https://y/");
    runUntilIdle();

    EXPECT_EQ(thrower->finished, 2);
    const auto lines = captured.lines();
    // The step source and the deferred work each log what they caught under their own label.
    EXPECT_THAT(lines, Contains(logging::testing::LogLine{logging::Severity::Error,
                                                          "scripted engine step failed: delegate broke"}));
    EXPECT_THAT(lines, Contains(logging::testing::LogLine{logging::Severity::Error, "deferred work failed: handler broke"}));
}

// Loads replaced before they start are never reported; the view must not keep them.
TEST_F(ScriptedEngineTest, LoadsReplacedBeforeTheyStartAreNotKept) {
    std::vector<std::weak_ptr<WKNavigation>> navigations;
    // Only weak references are kept, so each navigation object lives only as long as the view
    // keeps it.
    for (int i = 0; i < 1000; ++i) navigations.push_back(load("https://x/" + std::to_string(i)));
    // Each load cancels the previous, unstarted one silently; only the last starts, its start
    // erases the 999 entries still waiting, and its finish erases its own.
    runUntilIdle();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"start", "commit", "finish"}));
    EXPECT_TRUE(std::ranges::all_of(navigations, [](const auto& navigation) { return navigation.expired(); }));
}

}  // namespace
}  // namespace platform::webkit::testing
