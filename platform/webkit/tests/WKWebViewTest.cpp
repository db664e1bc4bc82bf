// The view against an engine the test drives by hand, so that each report, in or out of order,
// can be made exactly when the test wants it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/coroutines/testing/RunLoop.h"
#include "platform/foundation/Foundation.h"
#include "platform/webkit/WebKit.h"

namespace platform::webkit {
namespace {

using foundation::NSError;
using foundation::NSNull;
using foundation::NSNumber;
using foundation::NSString;
using testing::ElementsAre;
using coroutines::testing::runUntilIdle;

// Stands in for the real engine: every navigation call is logged to the fixture's shared calls
// vector and gets its ID from lastNavigation, while the test makes the engine's reports itself
// through reports(), at whatever moment and in whatever order it chooses.
class HandDrivenEngine : public WebEngine {
public:
    explicit HandDrivenEngine(std::vector<std::string>& calls) : calls_(calls) {}

    NavigationID loadRequest(const foundation::NSURLRequest& request) override {
        // The hook runs before the call is logged, so a logged name shows the call went on after a
        // report made inside it, even one that released the view.
        reportInside();
        calls_.push_back("loadRequest " + request.URL()->description());
        // Pre-increment numbers loads from 1, so a fresh engine's first load is 1 and its second
        // is 2, the IDs the tests report with.
        return ++lastNavigation;
    }
    NavigationID loadHTMLString(const std::string&, const std::shared_ptr<foundation::NSURL>&) override {
        reportInside();
        calls_.push_back("loadHTMLString");
        return ++lastNavigation;
    }
    NavigationID goBack() override {
        reportInside();
        calls_.push_back("goBack");
        // Returning 0 is the case where the view's goBack is expected to hand back no navigation
        // at all.
        return 0;
    }
    NavigationID goForward() override {
        reportInside();
        calls_.push_back("goForward");
        return ++lastNavigation;
    }
    NavigationID reload() override {
        reportInside();
        calls_.push_back("reload");
        return ++lastNavigation;
    }
    void stopLoading() override {
        reportInside();
        calls_.push_back("stopLoading");
    }
    void evaluateJavaScript(const std::string&, JavaScriptCompletion completion) override {
        // Answering twice, before evaluateJavaScript returns, lets a test check that the view
        // passes on only one answer and never while the call is still running.
        if (answerInline) {
            completion(NSNumber::numberWithLongLong(1), nullptr);
            completion(NSNumber::numberWithLongLong(2), nullptr);
        } else {
            // Held so the test can answer later, and more than once.
            pending = std::move(completion);
        }
    }
    void setCustomUserAgent(const std::optional<std::string>& userAgent) override {
        // An empty optional is logged as "nil", so clearing the agent still shows up in calls.
        calls_.push_back("setCustomUserAgent " + userAgent.value_or("nil"));
    }
    void setAllowsBackForwardNavigationGestures(bool) override {}
    _GtkWidget* widget() const override { return nullptr; }

    // The engine's client, through which a test makes reports just as an engine would.
    WebEngineClient& reports() { return *client(); }

    // Each engine starts at 0; the release test reads it before loading to know which ID the load
    // will get.
    NavigationID lastNavigation = 0;
    bool answerInline = false;
    JavaScriptCompletion pending;
    // Reports made from inside each navigation call, before the call goes on.
    std::function<void(WebEngineClient&)> reportsInside;

private:
    // Runs the test's hook, if any, with the client, so reports can arrive while a view call is
    // still inside the engine.
    void reportInside() {
        if (reportsInside) reportsInside(*client());
    }
    std::vector<std::string>& calls_;
};

// Logs each delegate callback's name into the shared events vector and its navigation into
// navigations, so entry i of each describes the same report.
class RecordingDelegate : public foundation::NSObject, public WKNavigationDelegate {
public:
    explicit RecordingDelegate(std::vector<std::string>& log) : log_(log) {}
    void webViewDidStartProvisionalNavigation(WKWebView&, const std::shared_ptr<WKNavigation>& navigation) override {
        record("start", navigation);
    }
    void webViewDidCommitNavigation(WKWebView&, const std::shared_ptr<WKNavigation>& navigation) override {
        record("commit", navigation);
    }
    void webViewDidFinishNavigation(WKWebView&, const std::shared_ptr<WKNavigation>& navigation) override {
        record("finish", navigation);
    }
    void webViewDidFailProvisionalNavigation(WKWebView&, const std::shared_ptr<WKNavigation>& navigation,
                                             const std::shared_ptr<NSError>& error) override {
        // The error code goes into the entry, e.g. "failProvisional -1004".
        record("failProvisional " + std::to_string(error->code()), navigation);
        // Runs after recording, so a hook that releases the view still leaves the failure in the
        // log.
        if (afterFailure) afterFailure();
    }
    void webViewDidFailNavigation(WKWebView&, const std::shared_ptr<WKNavigation>& navigation,
                                  const std::shared_ptr<NSError>& error) override {
        record("fail " + std::to_string(error->code()), navigation);
    }
    std::vector<std::shared_ptr<WKNavigation>> navigations;
    std::function<void()> afterFailure;

private:
    void record(const std::string& what, const std::shared_ptr<WKNavigation>& navigation) {
        log_.push_back(what);
        navigations.push_back(navigation);
    }
    std::vector<std::string>& log_;
};

// Key-value observer that logs each change as "keyPath=value (kind)", e.g. "title=Home (text)".
class ChangeRecorder : public foundation::NSObject {
public:
    explicit ChangeRecorder(std::vector<std::string>& log) : log_(log) {}
    void observeValueForKeyPath(const std::optional<std::string>& keyPath, const foundation::id&,
                                const std::shared_ptr<foundation::NSDictionary>& change, void*) override {
        auto value = change->objectForKey(foundation::NSKeyValueChangeNewKey);
        // NSNull is checked first; any value matching none of the casts, including a missing one,
        // is logged as "?".
        std::string kind = std::dynamic_pointer_cast<NSNull>(value)     ? "null"
                           : std::dynamic_pointer_cast<NSNumber>(value) ? "number"
                           : std::dynamic_pointer_cast<NSString>(value) ? "text"
                           : std::dynamic_pointer_cast<foundation::NSURL>(value) ? "url"
                                                                                 : "?";
        // A change with no new value is logged as "absent" rather than dereferencing null.
        log_.push_back(keyPath.value_or("?") + "=" + (value ? value->description() : "absent") + " (" + kind + ")");
    }

private:
    std::vector<std::string>& log_;
};

class WKWebViewTest : public testing::Test {
protected:
    // The factory is installed before the view is made, so the view gets a HandDrivenEngine, and
    // each later view the test makes repoints engine at its own new engine.
    WKWebViewTest() {
        setWebEngineFactory([this](const WKWebViewConfiguration&) {
            auto engine = std::make_unique<HandDrivenEngine>(calls);
            this->engine = engine.get();
            return engine;
        });
        view = WKWebView::initWithFrame(uikit::CGRectZero, WKWebViewConfiguration::init());
        view->setNavigationDelegate(delegate);
    }
    // Clears the factory so a test run afterwards doesn't build engines through this fixture's
    // lambda.
    ~WKWebViewTest() override { setWebEngineFactory({}); }

    void observe(std::initializer_list<const char*> keyPaths) {
        // Only the new value is asked for, which is the one entry ChangeRecorder reads.
        for (auto keyPath : keyPaths) view->addObserver(recorder, keyPath, foundation::NSKeyValueObservingOptionNew, nullptr);
    }
    std::shared_ptr<WKNavigation> load(const char* url) {
        return view->loadRequest(foundation::NSURLRequest::initWithURL(foundation::NSURL::URLWithString(url)));
    }

    std::vector<std::string> calls;
    std::vector<std::string> events;
    std::vector<std::string> changes;
    // Non-owning; the engine belongs to the view, and each view made afterwards resets it.
    HandDrivenEngine* engine = nullptr;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>(events);
    std::shared_ptr<ChangeRecorder> recorder = std::make_shared<ChangeRecorder>(changes);
    // Declared last, so it is destroyed first, while the delegate, recorder and logs it may still
    // call into are alive.
    std::shared_ptr<WKWebView> view;
};

// The first load gets ID 1, so the reports for 1 must reach the delegate with the very navigation
// object loadRequest returned.
TEST_F(WKWebViewTest, PassesPhasesThroughInOrderWithTheNavigationLoadRequestReturned) {
    auto navigation = load("https://x/");
    ASSERT_TRUE(navigation);
    engine->reports().didStartProvisionalNavigation(1);
    engine->reports().didCommitNavigation(1);
    engine->reports().didFinishNavigation(1);

    EXPECT_THAT(events, ElementsAre("start", "commit", "finish"));
    EXPECT_THAT(delegate->navigations, ElementsAre(navigation, navigation, navigation));
    EXPECT_THAT(calls, ElementsAre("loadRequest https://x/"));
}

// Expected trace: once 1 fails provisionally its finish and commit are dropped; 2's commit before
// its start is dropped, and its finish after a failure is dropped too.
TEST_F(WKWebViewTest, NothingFollowsAFailureAndOutOfOrderReportsAreDropped) {
    load("https://x/");
    engine->reports().didStartProvisionalNavigation(1);
    engine->reports().didFailProvisionalNavigation(1, NSError::errorWithDomain(foundation::NSURLErrorDomain, -1004));
    engine->reports().didFinishNavigation(1);
    engine->reports().didCommitNavigation(1);

    load("https://y/");
    engine->reports().didCommitNavigation(2);  // before its start
    engine->reports().didStartProvisionalNavigation(2);
    engine->reports().didCommitNavigation(2);
    engine->reports().didFailNavigation(2, NSError::errorWithDomain(foundation::NSURLErrorDomain, -1005));
    engine->reports().didFinishNavigation(2);

    EXPECT_THAT(events, ElementsAre("start", "failProvisional -1004", "start", "commit", "fail -1005"));
}

// ID 7 was never requested; the delegate should still get one navigation object shared by all
// three reports.
TEST_F(WKWebViewTest, NavigationsTheEngineStartsItselfReachTheDelegate) {
    engine->reports().didStartProvisionalNavigation(7);
    engine->reports().didCommitNavigation(7);
    engine->reports().didFinishNavigation(7);
    EXPECT_THAT(events, ElementsAre("start", "commit", "finish"));
    EXPECT_EQ(delegate->navigations[0], delegate->navigations[2]);
    EXPECT_EQ(view->goBack(), nullptr) << "no navigation when the engine begins none";
}

// With the fixture's reference gone, the pointer expiring shows the view holds the delegate only
// weakly, so later reports reach no one.
TEST_F(WKWebViewTest, DelegateIsHeldWeakly) {
    std::weak_ptr<RecordingDelegate> watch = delegate;
    delegate.reset();
    ASSERT_TRUE(watch.expired());
    EXPECT_EQ(view->navigationDelegate(), nullptr);

    load("https://x/");
    engine->reports().didStartProvisionalNavigation(1);
    engine->reports().didCommitNavigation(1);
    engine->reports().didFinishNavigation(1);
    EXPECT_TRUE(events.empty());
}

// An engine may report from inside a call (a load ends the open navigation first); a delegate that
// releases the view then finds the view, and its engine, alive until the call has returned.
TEST_F(WKWebViewTest, ADelegateMayReleaseTheViewFromAReportInsideACall) {
    // Each of these commands runs reportInside, so each can receive a report from inside the
    // engine call.
    const std::pair<const char*, std::function<void(WKWebView&)>> commands[] = {
        {"loadRequest", [](WKWebView& view) {
             view.loadRequest(foundation::NSURLRequest::initWithURL(foundation::NSURL::URLWithString("https://y/")));
         }},
        {"loadHTMLString", [](WKWebView& view) { view.loadHTMLString("<p>y</p>", nullptr); }},
        {"goBack", [](WKWebView& view) { view.goBack(); }},
        {"goForward", [](WKWebView& view) { view.goForward(); }},
        {"reload", [](WKWebView& view) { view.reload(); }},
        {"stopLoading", [](WKWebView& view) { view.stopLoading(); }},
    };
    for (const auto& [name, command] : commands) {
        // A new view brings a new engine, whose counter restarts, so open is computed fresh each
        // round.
        view = WKWebView::initWithFrame(uikit::CGRectZero, WKWebViewConfiguration::init());
        view->setNavigationDelegate(delegate);
        const auto open = engine->lastNavigation + 1;
        load("https://x/");
        engine->reports().didStartProvisionalNavigation(open);
        // Fails the open navigation with -999 from inside the command's engine call, as an engine
        // ending the open navigation first would.
        engine->reportsInside = [open](WebEngineClient& reports) {
            reports.didFailProvisionalNavigation(open, NSError::errorWithDomain(foundation::NSURLErrorDomain, -999));
        };
        // The delegate drops the fixture's pointer while the view is still inside the command.
        delegate->afterFailure = [this] { view.reset(); };

        command(*view);
        // A null pointer shows the failure report reached the delegate; the next line shows the
        // engine call still logged its name afterwards.
        EXPECT_EQ(view, nullptr) << name;
        EXPECT_THAT(calls.back(), testing::StartsWith(name));
        // Cleared so that no later failure report resets the view.
        delegate->afterFailure = nullptr;
    }
}

// Expected trace: the repeated 0.1 is silent, nil to nil is silent, "" for a title is a real text,
// "" for a URL counts as nil, and only the flag that flips announces on each back/forward report.
TEST_F(WKWebViewTest, AnnouncesOnlyRealChangesOfObservedProperties) {
    observe({"estimatedProgress", "title", "URL", "canGoBack", "canGoForward"});
    auto& reports = engine->reports();
    reports.didChangeEstimatedProgress(0.1);
    reports.didChangeEstimatedProgress(0.1);
    reports.didChangeTitle(std::nullopt);  // already nil
    reports.didChangeTitle("");
    reports.didChangeTitle("Home");
    reports.didChangeTitle(std::nullopt);
    reports.didChangeURL("");  // already nil
    reports.didChangeURL("https://x/");
    reports.didChangeURL("https://x/");
    reports.didChangeURL("");
    reports.didChangeBackForward(true, false);
    reports.didChangeBackForward(true, true);

    EXPECT_THAT(changes, ElementsAre("estimatedProgress=0.1 (number)", "title= (text)", "title=Home (text)",
                                     "title=<null> (null)", "URL=https://x/ (url)", "URL=<null> (null)",
                                     "canGoBack=1 (number)", "canGoForward=1 (number)"));
    EXPECT_EQ(view->title(), std::nullopt);
    EXPECT_EQ(view->URL(), nullptr);
    EXPECT_TRUE(view->canGoBack());
    EXPECT_DOUBLE_EQ(view->estimatedProgress(), 0.1);
}

// An unobserved property still takes the engine's value; nothing is announced for it.
TEST_F(WKWebViewTest, UnobservedPropertiesStillUpdateButAnnounceNothing) {
    observe({"title"});
    engine->reports().didChangeURL("https://x/");
    engine->reports().didChangeEstimatedProgress(1.0);
    EXPECT_TRUE(changes.empty());
    ASSERT_TRUE(view->URL());
    EXPECT_EQ(view->URL()->absoluteString(), "https://x/");
}

// A page URL with characters an engine keeps raw is still the page's URL, reported escaped.
TEST_F(WKWebViewTest, APageURLWithCharactersWebKitKeepsRawIsReportedEscaped) {
    observe({"URL"});
    // The raw '|' should come back escaped as %7C, both from URL() and in the announcement.
    engine->reports().didChangeURL("http://x/a|b");
    ASSERT_NE(view->URL(), nullptr);
    EXPECT_EQ(view->URL()->absoluteString(), "http://x/a%7Cb");
    EXPECT_THAT(changes, ElementsAre("URL=http://x/a%7Cb (url)"));
}

// With inline answers, the handler must not run before evaluateJavaScript returns; draining the
// run loop delivers only the first answer, 1.
TEST_F(WKWebViewTest, ScriptHandlerRunsOnceAndNeverInline) {
    engine->answerInline = true;
    std::vector<long long> results;
    view->evaluateJavaScript("1", [&](foundation::id result, std::shared_ptr<NSError> error) {
        EXPECT_EQ(error, nullptr);
        results.push_back(std::dynamic_pointer_cast<NSNumber>(result)->longLongValue());
    });
    EXPECT_TRUE(results.empty()) << "called before evaluateJavaScript returned";
    runUntilIdle();
    EXPECT_THAT(results, ElementsAre(1));

    engine->answerInline = false;
    int later = 0;
    view->evaluateJavaScript("2", [&](foundation::id, std::shared_ptr<NSError>) { ++later; });
    // The test expects exactly one call from two late answers, and without draining the run loop.
    engine->pending(nullptr, nullptr);
    engine->pending(nullptr, nullptr);
    EXPECT_EQ(later, 1);
}

// Clearing the agent should reach the engine as "nil" and leave customUserAgent empty; changing
// the configuration after init must not change the view's copy.
TEST_F(WKWebViewTest, SettersReachTheEngineAndConfigurationIsCopied) {
    view->setCustomUserAgent("Agent/1");
    view->setCustomUserAgent(std::nullopt);
    EXPECT_THAT(calls, ElementsAre("setCustomUserAgent Agent/1", "setCustomUserAgent nil"));
    EXPECT_EQ(view->customUserAgent(), std::nullopt);

    auto configuration = WKWebViewConfiguration::init();
    configuration->setAllowsInlineMediaPlayback(true);
    auto other = WKWebView::initWithFrame(uikit::CGRectMake(0, 0, 10, 20), configuration);
    configuration->setAllowsInlineMediaPlayback(false);
    EXPECT_TRUE(other->configuration().allowsInlineMediaPlayback());
    EXPECT_EQ(other->frame(), uikit::CGRectMake(0, 0, 10, 20));
}

// With no factory installed, making a view is expected to throw std::logic_error.
TEST(WKWebViewWithoutEngineTest, CreatingAViewWithoutAnEngineFails) {
    setWebEngineFactory({});
    EXPECT_THROW(WKWebView::initWithFrame(uikit::CGRectZero, nullptr), std::logic_error);
}

}  // namespace
}  // namespace platform::webkit
