// The element and its iOS back in a headless UI, on the scripted engine: what reaches WebKit, what
// comes back into the state, and what the view's lifetime looks like from both sides.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "platform/coroutines/testing/RunLoop.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/ui/Composition.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/State.h"
#include "platform/webkit/WKWebView.h"
#include "platform/webkit/testing/ScriptedEngine.h"
#include "web/FakeEngine.h"
#include "web/WKNavigationDelegate.h"
#include "web/WebView.h"
#include "web/WebViewStateWriter.h"
#include "web/WriteLog.h"
#include "webview/testing/RecordingWebView.h"

namespace webview {
namespace {

using platform::coroutines::CoroutineScope;
using platform::coroutines::testing::runUntilIdle;
using platform::ui::HeadlessHost;
using platform::ui::MutableState;
using platform::webkit::WKWebView;
using platform::webkit::testing::ScriptedPage;
using platform::webkit::testing::ScriptedWeb;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const WebContent kStart = WebContent::Url{"https://a.test/", {}};

// A plain request for loading a view directly, outside the element, to see whether the state still
// hears of it.
std::shared_ptr<platform::foundation::NSURLRequest> requestTo(const std::string& url) {
    return platform::foundation::NSURLRequest::initWithURL(platform::foundation::NSURL::URLWithString(url));
}

// Installs ScriptedWeb in the constructor, before any view is made. useFakeEngines can later
// replace the engine factory for views made after it.
class HostTest : public ::testing::Test {
protected:
    HostTest() { web.install(); }
    // leave comes first so the element is released while the scope and state still exist; only
    // then is the scope cancelled and its work drained.
    ~HostTest() override {
        leave();
        scope.cancel();
        runUntilIdle();
    }

    // Shows the content and lets the UI and the main loop settle.
    void show(std::function<void()> content) {
        // Replaces any earlier host with a 320×480 headless one that composes content.
        host.emplace(platform::uikit::CGSize{320, 480}, std::move(content));
        settle();
    }
    void showElement() {
        show([this] { WebView(state, {}, true, navigator); });
    }
    // Alternates draining the main loop with running a requested frame, since work can request a
    // frame and a frame can schedule work. It stops once nothing is queued and no frame is
    // pending, and fails after 100 turns.
    void settle() {
        for (int turn = 0; turn < 100; ++turn) {
            runUntilIdle();
            if (!host || !host->frameRequested()) return;
            host->frame();
        }
        FAIL() << "the UI never settled";
    }
    // Does nothing when no host is shown, so the destructor can call it again after a test has
    // already left.
    void leave() {
        if (!host) return;
        host->dispose();
        host.reset();
        runUntilIdle();
    }
    // Null unless exactly one native view is hosted; the cast also gives null when that view is
    // not a WKWebView.
    std::shared_ptr<WKWebView> hostedView() const {
        if (!host || host->nativeViews().size() != 1) return nullptr;
        return std::dynamic_pointer_cast<WKWebView>(host->nativeViews()[0]);
    }
    // Keeps only ScriptedWeb calls starting with "load", dropping settings calls such as
    // setCustomUserAgent and commands such as reload.
    std::vector<std::string> loadCalls() const {
        std::vector<std::string> loads;
        for (const auto& call : web.calls())
            if (call.starts_with("load")) loads.push_back(call);
        return loads;
    }

    // Views made from now on run on an engine the test reports for itself: the latest in fakeEngine.
    void useFakeEngines() {
        // Ownership of each engine goes to the caller of the factory, so fakeEngine is a
        // non-owning pointer to the latest engine made.
        platform::webkit::setWebEngineFactory([this](const platform::webkit::WKWebViewConfiguration&) {
            auto made = std::make_unique<testing::FakeEngine>();
            fakeEngine = made.get();
            return made;
        });
    }

    // Declared first, so it is destroyed after scope, state, navigator and host, which members
    // destroy in reverse order.
    ScriptedWeb web;
    testing::FakeEngine* fakeEngine = nullptr;
    CoroutineScope scope = CoroutineScope::create();
    std::shared_ptr<WebViewState> state = std::make_shared<WebViewState>(kStart);
    std::shared_ptr<WebViewNavigator> navigator = std::make_shared<WebViewNavigator>(scope);
    std::optional<HeadlessHost> host;
};

// The write log records how many load calls had reached ScriptedWeb when lastLoadedUrl changed.
// "after 0 loads" shows the URL is written before loadRequest.
TEST_F(HostTest, TheContentIsLoadedOnceTheHandleAppearsWithTheUrlWrittenFirst) {
    web.setAutoplay(false);
    testing::WriteLog writes;
    writes.follow("lastLoadedUrl", [this] {
        return values::textOf(state->lastLoadedUrl()) + " after " + std::to_string(loadCalls().size()) + " loads";
    });
    showElement();

    ASSERT_NE(hostedView(), nullptr);
    EXPECT_NE(WebViewStateWriter::webView(*state), nullptr);
    EXPECT_THAT(web.calls(), ElementsAre("setAllowsBackForwardNavigationGestures true", "setCustomUserAgent nil",
                                         "loadRequest https://a.test/"));
    EXPECT_THAT(writes.entries, ElementsAre("lastLoadedUrl=https://a.test/ after 0 loads"));
}

// The element delivers content only when it differs from what it last delivered, and only the
// value current at settle time.
TEST_F(HostTest, OnlyContentThatDiffersFromTheLastDeliveredIsLoaded) {
    web.setAutoplay(false);
    showElement();
    ASSERT_THAT(loadCalls(), ElementsAre("loadRequest https://a.test/"));

    // Equal to the URL delivered on show, so there is no second load.
    state->setContent(WebContent::Url{"https://a.test/", {}});
    settle();
    EXPECT_EQ(loadCalls().size(), 1u) << "an equal content is no change";

    state->setContent(WebContent::Url{"https://b.test/", {}});
    settle();
    // a → b → a: each differs from the one before, so both are loaded again, giving three loads in
    // all.
    state->setContent(WebContent::Url{"https://a.test/", {}});
    settle();
    EXPECT_THAT(loadCalls(), ElementsAre("loadRequest https://a.test/", "loadRequest https://b.test/",
                                         "loadRequest https://a.test/"));

    // Two writes before one settle: only d is delivered, giving four loads.
    state->setContent(WebContent::Url{"https://c.test/", {}});
    state->setContent(WebContent::Url{"https://d.test/", {}});
    settle();
    EXPECT_EQ(loadCalls().back(), "loadRequest https://d.test/") << "only the last of several writes";
    EXPECT_EQ(loadCalls().size(), 4u);

    // e is overwritten before the element looks. d equals the last delivered content, so the count
    // stays at four.
    state->setContent(WebContent::Url{"https://e.test/", {}});
    state->setContent(WebContent::Url{"https://d.test/", {}});
    settle();
    EXPECT_EQ(loadCalls().size(), 4u) << "back to the last delivered before the stream looked";
}

// Each content kind becomes one call on whatever handle the state holds at settle time, here a
// RecordingWebView swapped in after setContent. NavigatorOnly makes no call, and none of the three
// writes lastLoadedUrl.
TEST_F(HostTest, EachKindOfContentBecomesItsOneContractCall) {
    struct Case {
        const char* name;
        WebContent content;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"data",
         WebContent::Data{"<p/>", "https://base.test/", "utf-8", "text/html", "https://history.test/"},
         {"loadHtml html=<p/> baseUrl=https://base.test/ mimeType=text/html encoding=utf-8 "
          "historyUrl=https://history.test/"}},
        {"post", WebContent::Post{"https://form.test/", {1, -2}}, {"postUrl https://form.test/ [1, -2]"}},
        {"navigator only", WebContent::NavigatorOnly{}, {}},
    };
    web.setAutoplay(false);
    showElement();
    for (const auto& [name, content, calls] : cases) {
        // Reset before each case, so a write by any case would show as a different URL.
        WebViewStateWriter::setLastLoadedUrl(*state, "https://kept.test/");
        state->setContent(content);
        auto recording = std::make_shared<testing::RecordingWebView>();
        WebViewStateWriter::setWebView(*state, recording);
        settle();
        EXPECT_EQ(recording->calls, calls) << name;
        EXPECT_EQ(state->lastLoadedUrl(), std::optional<std::string>("https://kept.test/")) << name;
    }
}

TEST_F(HostTest, DataAndPostReachWebKitThroughTheAdapter) {
    // Set before show, so the first delivery is the Data content rather than kStart.
    state->setContent(WebContent::Data{"<p/>", "https://base.test/", "utf-8", "text/html", std::nullopt});
    showElement();
    state->setContent(WebContent::Post{"https://form.test/", {'a', '=', '1'}});
    settle();

    // Data reaches WebKit as loadHTMLString with its base URL. Post reaches it as a request whose
    // method is POST and whose body is the bytes 'a', '=', '1'.
    EXPECT_THAT(loadCalls(), ElementsAre("loadHTMLString https://base.test/", "loadRequest https://form.test/"));
    ASSERT_FALSE(web.requests().empty());
    EXPECT_EQ(web.requests().back().method, "POST");
    EXPECT_EQ(web.requests().back().body, "a=1");
}

// Without a handle nothing is delivered: b, c and the reload all wait. A new handle then gets only
// the content current at that point (c, never b) together with the held reload.
TEST_F(HostTest, WithoutAHandleNothingIsLoadedAndANewHandleGetsOnlyTheCurrentContent) {
    web.setAutoplay(false);
    showElement();
    WebViewStateWriter::setWebView(*state, nullptr);
    settle();
    state->setContent(WebContent::Url{"https://b.test/", {}});
    settle();
    state->setContent(WebContent::Url{"https://c.test/", {}});
    navigator->reload();
    settle();
    EXPECT_THAT(loadCalls(), ElementsAre("loadRequest https://a.test/"));

    auto recording = std::make_shared<testing::RecordingWebView>();
    WebViewStateWriter::setWebView(*state, recording);
    settle();
    // Unordered: the test does not fix the order of content and command on a new handle.
    EXPECT_THAT(recording->calls, ::testing::UnorderedElementsAre("loadUrl https://c.test/ {}", "reload"));
}

// A command given before any view exists is held by the navigator and run once the view appears.
// NavigatorOnly content loads nothing itself, so the one load is the held URL.
TEST_F(HostTest, TheNavigatorsHeldCommandReachesTheNewView) {
    web.setAutoplay(false);
    state->setContent(WebContent::NavigatorOnly{});
    navigator->loadUrl("https://held.test/", {{"X-Held", "1"}});
    runUntilIdle();
    showElement();

    EXPECT_THAT(loadCalls(), ElementsAre("loadRequest https://held.test/"));
    EXPECT_EQ(state->lastLoadedUrl(), std::nullopt) << "only URL content writes the last loaded URL";
}

// Settings are read when the view is made. The capture flag sets both touches and swipe
// navigation, and the user agent is set on the view and sent with requests, with ScriptedWeb's
// default when it is nullopt.
TEST_F(HostTest, TheViewIsCreatedWithTheSettingsOfItsFirstRun) {
    struct Case {
        bool captureBackPresses;
        std::optional<std::string> userAgent;
        std::string presentedAgent;
    };
    const std::vector<Case> cases = {
        {true, std::nullopt, ScriptedWeb::defaultUserAgent},
        {false, "Agent/1", "Agent/1"},
    };
    for (const auto& [capture, userAgent, presented] : cases) {
        auto caseState = std::make_shared<WebViewState>(kStart);
        caseState->webSettings().setCustomUserAgentString(userAgent);
        show([=, this] { WebView(caseState, {}, capture, navigator); });
        auto view = hostedView();
        ASSERT_NE(view, nullptr);

        EXPECT_EQ(view->isUserInteractionEnabled(), capture);
        EXPECT_EQ(view->allowsBackForwardNavigationGestures(), capture);
        EXPECT_TRUE(web.engines().back()->allowsInlineMediaPlayback());
        EXPECT_EQ(view->customUserAgent(), userAgent);
        ASSERT_FALSE(web.requests().empty());
        EXPECT_EQ(web.requests().back().userAgent, presented);
        // Released so the next case shows a new host and creates a new view.
        leave();
    }
}

TEST_F(HostTest, ByDefaultThePageTakesTouchesAndSwipesAndCommandsHaveANavigator) {
    web.addPage("https://a.test/", {.title = "A"});
    // With autoplay left on, the page "A" loads to Finished with its title.
    show([this] { WebView(state); });
    auto view = hostedView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isUserInteractionEnabled());
    EXPECT_TRUE(view->allowsBackForwardNavigationGestures());
    EXPECT_EQ(state->loadingState(), LoadingState(LoadingState::Finished{}));
    EXPECT_EQ(state->pageTitle(), std::optional<std::string>("A"));
}

// Without a navigator the element keeps one of its own for its place: the one its back hooks up
// still carries commands to the view after the element and its parent have run again.
TEST_F(HostTest, TheDefaultNavigatorStaysWithTheElementAndCarriesCommandsToTheView) {
    web.setAutoplay(false);
    state->setContent(WebContent::NavigatorOnly{});
    MutableState<int> parentRuns{0};
    // The group reads parentRuns, so setting it makes the group, and the element inside it, run
    // again.
    show([&, this] {
        platform::ui::restartableGroup(std::source_location::current(), [&, this] {
            parentRuns.get();
            WebView(state);
        });
    });
    // The navigator the view's delegate carries, or null when the delegate is not this module's
    // WKNavigationDelegate.
    const auto hookedUp = [this] {
        auto delegate = std::dynamic_pointer_cast<webview::WKNavigationDelegate>(hostedView()->navigationDelegate());
        return delegate ? delegate->navigator() : nullptr;
    };
    const auto navigator = hookedUp();
    ASSERT_NE(navigator, nullptr);

    navigator->reload();
    settle();
    // Runs the parent and the element again between the two commands.
    parentRuns.set(1);
    settle();
    navigator->navigateBack();
    settle();

    // Still the same navigator after the rerun, and both commands reached the view in the order
    // given.
    EXPECT_EQ(hookedUp(), navigator);
    std::vector<std::string> commands;
    for (const auto& call : web.calls())
        if (call == "reload" || call == "goBack") commands.push_back(call);
    EXPECT_THAT(commands, ElementsAre("reload", "goBack"));
    leave();
}

// onCreated runs before the handle is set. onDispose runs after the handle is cleared and the
// view's delegate is detached.
TEST_F(HostTest, CreationAndReleaseCallTheCallbacksAroundTheHandle) {
    web.addPage("https://a.test/", {.title = "A"});
    std::vector<std::string> events;
    std::shared_ptr<WKWebView> view;
    const Callback<> onCreated = [&] {
        events.push_back(std::string("created, handle ") + (WebViewStateWriter::webView(*state) ? "set" : "null"));
    };
    const Callback<> onDispose = [&] {
        events.push_back(std::string("disposed, handle ") + (WebViewStateWriter::webView(*state) ? "set" : "null") +
                         ", delegate " + (view->navigationDelegate() ? "set" : "nil"));
    };
    show([&, this] { WebView(state, {}, true, navigator, onCreated, onDispose); });
    view = hostedView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->navigationDelegate(), nullptr);
    EXPECT_EQ(state->pageTitle(), std::optional<std::string>("A"));
    EXPECT_THAT(events, ElementsAre("created, handle null"));

    leave();
    EXPECT_THAT(events, ElementsAre("created, handle null", "disposed, handle null, delegate nil"));

    // The released view goes on loading: neither its delegate nor the observer hears of it.
    testing::WriteLog writes;
    writes.followAll(*state, *navigator);
    // The test's own shared_ptr keeps the released view alive, so it can still load.
    view->loadRequest(requestTo("https://b.test/"));
    runUntilIdle();
    EXPECT_THAT(writes.entries, IsEmpty());
}

// On an engine the test reports for itself, so that the view can change while onDispose runs,
// when the observer still exists.
TEST_F(HostTest, BeforeOnDisposeTheViewIsUnhookedFromObserverAndDelegate) {
    // Set before show, so the element's view runs on a FakeEngine the test can report from.
    useFakeEngines();
    WebViewStateWriter::setPageTitle(*state, "Before");
    std::vector<std::string> seenInOnDispose;
    const Callback<> onDispose = [&] {
        fakeEngine->report().didChangeTitle("After");
        fakeEngine->report().didChangeBackForward(true, true);
        fakeEngine->report().didStartProvisionalNavigation(1);
        // None of the three reports reached the state or navigator: title, back flag and loading
        // state are as before.
        seenInOnDispose = {values::textOf(state->pageTitle()), values::textOf(navigator->canGoBack()),
                           state->loadingState().toString()};
    };
    show([&, this] { WebView(state, {}, true, navigator, doNothing(), onDispose); });
    ASSERT_NE(fakeEngine, nullptr);
    // FakeEngine records loadRequest without its URL.
    ASSERT_THAT(fakeEngine->calls, ElementsAre("setAllowsBackForwardNavigationGestures true", "setCustomUserAgent nil",
                                           "loadRequest"));

    leave();
    EXPECT_THAT(seenInOnDispose, ElementsAre("Before", "false", "Initializing"));
}

// onCreated sees the view as WebKit made it, and release drops the handle while the view still
// reports to the observer and the delegate. On an engine the test reports for itself.
TEST_F(HostTest, OnCreatedSeesABareViewAndReleaseDropsTheHandleFirst) {
    useFakeEngines();
    state->webSettings().setCustomUserAgentString("Agent/1");
    std::vector<std::string> events;
    // Counting engine calls shows onCreated runs before any setting or load reaches the engine.
    // Touches are still true although capture is false, and the handle is not yet set.
    const Callback<> onCreated = [&] {
        events.push_back(std::string("created: ") + std::to_string(fakeEngine->calls.size()) + " engine calls, touches " +
                         values::textOf(fakeEngine->view().isUserInteractionEnabled()) + ", handle " +
                         (WebViewStateWriter::webView(*state) ? "set" : "null"));
    };
    show([&, this] { WebView(state, {}, false, navigator, onCreated, doNothing()); });
    auto view = hostedView();
    ASSERT_NE(view, nullptr);

    testing::WriteLog writes;
    // When the handle turns null, this reports a title at that moment. "While releasing" reaching
    // the state with the delegate still set shows the handle is dropped before the view is
    // unhooked.
    writes.follow("handle", [&]() -> std::string {
        if (WebViewStateWriter::webView(*state)) return "set";
        fakeEngine->report().didChangeTitle("While releasing");
        return "null, title " + values::textOf(state->pageTitle()) + ", delegate " +
               (view->navigationDelegate() ? "set" : "nil");
    });
    leave();

    EXPECT_THAT(events, ElementsAre("created: 0 engine calls, touches true, handle null"));
    EXPECT_THAT(writes.entries, ElementsAre("handle=null, title While releasing, delegate set"));
}

// Arguments from later runs are ignored by a live element: same view, one engine, no new calls,
// and only the first run's callbacks.
TEST_F(HostTest, ALiveElementKeepsItsViewWhateverItsLaterArgumentsAre) {
    web.setAutoplay(false);
    auto otherState = std::make_shared<WebViewState>(WebContent::Url{"https://other.test/", {}});
    auto otherNavigator = std::make_shared<WebViewNavigator>(scope);
    std::vector<std::string> events;
    const Callback<> firstCreated = [&] { events.push_back("first created"); };
    const Callback<> firstDisposed = [&] { events.push_back("first disposed"); };
    const Callback<> laterCreated = [&] { events.push_back("later created"); };
    const Callback<> laterDisposed = [&] { events.push_back("later disposed"); };
    MutableState<bool> later{false};
    show([&, this] {
        const bool changed = later.get();
        WebView(changed ? otherState : state, {}, !changed, changed ? otherNavigator : navigator,
                changed ? laterCreated : firstCreated, changed ? laterDisposed : firstDisposed);
    });
    auto view = hostedView();
    const auto callsBefore = web.calls();

    // Changed after the view exists, so it must not be applied to it.
    state->webSettings().setCustomUserAgentString("Late/1");
    later.set(true);
    settle();

    EXPECT_EQ(hostedView(), view);
    EXPECT_EQ(web.engines().size(), 1u);
    EXPECT_EQ(web.calls(), callsBefore) << "nothing is applied to the existing view";
    EXPECT_TRUE(view->isUserInteractionEnabled());
    EXPECT_EQ(WebViewStateWriter::webView(*otherState), nullptr);
    EXPECT_NE(WebViewStateWriter::webView(*state), nullptr);

    // The view still reports into the state and navigator it was made with.
    web.setAutoplay(true);
    // Loaded on the view directly, outside the element; only the state it was made with hears of
    // it.
    view->loadRequest(requestTo("https://b.test/"));
    settle();
    EXPECT_EQ(state->lastLoadedUrl(), std::optional<std::string>("https://b.test/"));
    EXPECT_EQ(otherState->lastLoadedUrl(), std::nullopt);

    leave();
    EXPECT_THAT(events, ElementsAre("first created", "first disposed"));
    EXPECT_EQ(WebViewStateWriter::webView(*state), nullptr);
}

// The same delegate keeps reporting over repeated failures and successes, and the weak_ptr shows
// it is freed on release.
TEST_F(HostTest, TheDelegateHearsEveryNavigationWhileTheElementLives) {
    using platform::foundation::NSError;
    web.addPage("https://a.test/", {.title = "A"});
    // Fails before commit with NSURLErrorCannotConnectToHost, recorded in the state as code -1004.
    web.addPage("https://down.test/", {.failBeforeCommit = NSError::errorWithDomain(
                                           platform::foundation::NSURLErrorDomain,
                                           platform::foundation::NSURLErrorCannotConnectToHost, "Could not connect.")});
    web.addPage("https://b.test/", {.title = "B"});
    showElement();
    std::weak_ptr<platform::webkit::WKNavigationDelegate> delegate = hostedView()->navigationDelegate();

    for (int round = 0; round < 3; ++round) {
        navigator->loadUrl("https://down.test/", {});
        settle();
        EXPECT_THAT(state->errorsForCurrentRequest().toVector(),
                    ElementsAre(WebViewError{-1004, "Could not connect."}))
            << round;
        navigator->loadUrl("https://b.test/", {});
        settle();
        // The next successful load clears the previous request's errors.
        EXPECT_EQ(state->errorsForCurrentRequest().size(), 0u) << round;
        EXPECT_EQ(state->loadingState(), LoadingState(LoadingState::Finished{})) << round;
        EXPECT_TRUE(navigator->canGoBack()) << round;
    }
    EXPECT_FALSE(delegate.expired());
    leave();
    EXPECT_TRUE(delegate.expired()) << "nothing holds the delegate after release";
}

// Each of 1000 cycles checks that the delegate is freed and the handle cleared. It also checks
// that a reload on the released view does not touch the state. At the end ScriptedWeb holds no
// engines.
TEST_F(HostTest, ManyCreateAndReleaseCyclesLeaveNothingBehind) {
    web.addPage("https://a.test/", {.title = "A"});
    for (int cycle = 0; cycle < 1000; ++cycle) {
        showElement();
        auto view = hostedView();
        ASSERT_NE(view, nullptr) << cycle;
        ASSERT_EQ(state->loadingState(), LoadingState(LoadingState::Finished{})) << cycle;
        std::weak_ptr<platform::webkit::WKNavigationDelegate> delegate = view->navigationDelegate();
        ASSERT_FALSE(delegate.expired()) << cycle;
        leave();

        ASSERT_TRUE(delegate.expired()) << cycle;
        ASSERT_EQ(WebViewStateWriter::webView(*state), nullptr) << cycle;
        // Reset so that any write from the released view's reload would change it.
        WebViewStateWriter::setLoadingState(*state, LoadingState::Initializing{});
        view->reload();
        runUntilIdle();
        ASSERT_EQ(state->loadingState(), LoadingState(LoadingState::Initializing{})) << cycle;
    }
    EXPECT_EQ(web.engines().size(), 0u) << "every view and engine was destroyed";
}

}  // namespace
}  // namespace webview
