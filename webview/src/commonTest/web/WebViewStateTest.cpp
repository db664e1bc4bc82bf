/*
 * Exercises WebViewState on its own and inside a composition. The direct tests check the defaults
 * of a new state, and that only Finished counts as not loading. The ComposedState fixture checks
 * several behaviours inside a composition. Restartable groups that read one field re-run only when
 * that field takes a different value. rememberWebViewState keeps a single instance and rewrites
 * its URL content on every run. rememberWebViewNavigator is rebuilt only when its scope changes,
 * and a default navigator stops delivering commands once its place leaves the UI.
 */
#include "web/WebViewState.h"

#include <gtest/gtest.h>

#include "platform/ui/Composition.h"
#include "platform/ui/Node.h"
#include "web/WebViewNavigator.h"
#include "web/WebViewStateWriter.h"
#include "platform/coroutines/testing/RunLoop.h"
#include "webview/testing/RecordingWebView.h"

namespace webview {
namespace {

using platform::ui::Composition;
using platform::ui::MutableState;
using platform::ui::restartableGroup;

// URL content with no extra headers, shared as the starting content of every state these tests
// build directly.
const WebContent kStart = WebContent::Url{"https://a.test/", {}};

TEST(WebViewState, ANewStateHoldsItsContentAndNothingElse) {
    WebViewState state(kStart);
    EXPECT_EQ(state.content(), kStart);
    EXPECT_EQ(state.lastLoadedUrl(), std::nullopt);
    EXPECT_EQ(state.pageTitle(), std::nullopt);
    EXPECT_EQ(state.loadingState(), LoadingState(LoadingState::Initializing{}));
    EXPECT_TRUE(state.isLoading());
    EXPECT_EQ(state.errorsForCurrentRequest().size(), 0u);
    EXPECT_TRUE(state.webSettings().isJavaScriptEnabled());
    EXPECT_EQ(state.webSettings().customUserAgentString(), std::nullopt);
    // No handle exists until a web view's back publishes one through
    // WebViewStateWriter::setWebView.
    EXPECT_EQ(WebViewStateWriter::webView(state), nullptr);
}

TEST(WebViewState, IsLoadingUnlessFinished) {
    // Each case pairs a state with its expected isLoading; Loading at 1.0 still counts as loading,
    // and only Finished does not.
    const std::vector<std::pair<LoadingState, bool>> cases = {
        {LoadingState::Initializing{}, true},
        {LoadingState::Loading{0.0f}, true},
        {LoadingState::Loading{1.0f}, true},
        {LoadingState::Finished{}, false},
    };
    for (const auto& [loadingState, loading] : cases) {
        WebViewState state(kStart);
        WebViewStateWriter::setLoadingState(state, loadingState);
        // toString names the failing case, because all four run in one test.
        EXPECT_EQ(state.isLoading(), loading) << loadingState.toString();
    }
}

class ComposedState : public ::testing::Test {
protected:
    // Disposes the composition first, then runs the loop until idle, so work queued by the
    // disposal runs while the composition member still exists.
    ~ComposedState() override {
        composition.dispose();
        platform::coroutines::testing::runUntilIdle();
    }
    Composition composition{std::make_shared<platform::ui::Node>()};
};

// Each group re-runs only when a value it read changes; writing an equal value is not a change.
TEST_F(ComposedState, OnlyAChangeReRunsTheScopesThatReadIt) {
    WebViewState state(kStart);
    int loadingReads = 0;
    int titleReads = 0;
    composition.setContent([&] {
        restartableGroup(std::source_location::current(), [&] {
            state.loadingState();
            ++loadingReads;
        });
        restartableGroup(std::source_location::current(), [&] {
            state.pageTitle();
            ++titleReads;
        });
    });
    // Initializing to Loading{0.5} is a change, so the loading group re-runs on the next frame.
    WebViewStateWriter::setLoadingState(state, LoadingState::Loading{0.5f});
    composition.runFrame();
    // The same Loading{0.5} again is equal to the held value, so neither group re-runs.
    WebViewStateWriter::setLoadingState(state, LoadingState::Loading{0.5f});
    composition.runFrame();
    EXPECT_EQ(loadingReads, 2);
    EXPECT_EQ(titleReads, 1);
}

// The remembering group re-runs on tick or url changes; the second group counts the re-runs caused
// by content changes.
TEST_F(ComposedState, RememberWebViewStateKeepsItsStateAndWritesTheUrlContentOnEveryRun) {
    MutableState<std::string> url{"https://a.test/"};
    MutableState<int> tick{0};
    std::vector<std::shared_ptr<WebViewState>> seen;
    int contentReads = 0;
    composition.setContent([&] {
        restartableGroup(std::source_location::current(), [&] {
            tick.get();
            // A new header map is built on each run, so header equality, not identity, decides
            // whether content changed.
            seen.push_back(rememberWebViewState(url.get(), HttpHeaders{{"A", "1"}}));
        });
        restartableGroup(std::source_location::current(), [&] {
            seen.back()->content();
            ++contentReads;
        });
    });
    auto state = seen.front();
    EXPECT_EQ(state->content(), WebContent(WebContent::Url{"https://a.test/", {{"A", "1"}}}));

    tick.set(1);  // the same URL and a new, equal header map
    composition.runFrame();
    // Writing a content equal to the held one wakes no reader, so the count stays at the first
    // composition's 1.
    EXPECT_EQ(contentReads, 1);

    // The other fields are filled before the URL changes, to show that rewriting content leaves
    // them as they were.
    WebViewStateWriter::setLoadingState(*state, LoadingState::Finished{});
    WebViewStateWriter::setPageTitle(*state, "A");
    WebViewStateWriter::setLastLoadedUrl(*state, "https://a.test/");
    WebViewStateWriter::appendError(*state, WebViewError{-1004, "refused"});
    url.set("https://b.test/");
    composition.runFrame();
    // The new URL is a different content, so its reader re-runs once more: 2.
    EXPECT_EQ(contentReads, 2);
    EXPECT_EQ(state->content(), WebContent(WebContent::Url{"https://b.test/", {{"A", "1"}}}));
    EXPECT_EQ(state->loadingState(), LoadingState(LoadingState::Finished{}));
    EXPECT_EQ(state->pageTitle(), "A");
    EXPECT_EQ(state->lastLoadedUrl(), "https://a.test/");
    // The error appended before the URL change is still there; a content write does not clear the
    // error list.
    EXPECT_EQ(state->errorsForCurrentRequest().size(), 1u);

    // Content set directly is overwritten on the next run of the remembering group, which writes
    // the Url content again.
    state->setContent(WebContent::Data{"<p>hi</p>", std::nullopt, "utf-8", std::nullopt, std::nullopt});
    tick.set(2);
    composition.runFrame();
    EXPECT_EQ(state->content(), WebContent(WebContent::Url{"https://b.test/", {{"A", "1"}}}));
    // Every run of the group returned the same state instance.
    for (const auto& each : seen) EXPECT_EQ(each, state);
}

// The navigator given a scope is kept while the scope stays the same; the default one is kept
// across all runs.
TEST_F(ComposedState, RememberWebViewNavigatorIsMadeAnewOnlyWhenItsScopeChanges) {
    auto first = platform::coroutines::CoroutineScope::create();
    auto second = platform::coroutines::CoroutineScope::create();
    MutableState<bool> useSecond{false};
    std::vector<std::shared_ptr<WebViewNavigator>> seen;
    std::vector<std::shared_ptr<WebViewNavigator>> defaulted;
    MutableState<int> tick{0};
    composition.setContent([&] {
        restartableGroup(std::source_location::current(), [&] {
            tick.get();
            seen.push_back(rememberWebViewNavigator(useSecond.get() ? second : first));
            // Without a scope argument the navigator is remembered once for this place, so
            // defaulted[0] equals defaulted[2].
            defaulted.push_back(rememberWebViewNavigator());
        });
    });
    WebViewNavigatorHost::setCanGoBack(*seen.back(), true);
    tick.set(1);
    composition.runFrame();
    useSecond.set(true);
    composition.runFrame();

    // Three runs: the first composition, the tick change and the scope change.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_FALSE(seen[2]->canGoBack());
    EXPECT_EQ(defaulted[0], defaulted[2]);

    // Nothing carries over: the new navigator holds no event of the old one.
    seen[0]->reload();
    platform::coroutines::testing::runUntilIdle();
    auto loops = platform::coroutines::CoroutineScope::create();
    auto webView = std::make_shared<testing::RecordingWebView>();
    loops.launch([navigator = seen[2], webView] { return WebViewNavigatorHost::handleNavigationEvents(navigator, webView); });
    platform::coroutines::testing::runUntilIdle();
    // The loop on the new navigator got no command, so the old navigator's reload did not carry
    // over.
    EXPECT_TRUE(webView->calls.empty());
    // Cancels every scope the test created, so that no task outlives it.
    loops.cancel();
    first.cancel();
    second.cancel();
}

// Its default scope ends with its place: a command whose task has not begun, and one issued
// afterwards, reach no loop.
TEST_F(ComposedState, ADefaultNavigatorWhosePlaceLeftTheUiEmitsNothing) {
    MutableState<bool> shown{true};
    std::shared_ptr<WebViewNavigator> navigator;
    composition.setContent([&] {
        restartableGroup(std::source_location::current(), [&] {
            // Once shown is false the group no longer calls remember, so the remembered
            // navigator's place leaves the composition.
            if (shown.get()) navigator = rememberWebViewNavigator();
        });
    });
    auto loops = platform::coroutines::CoroutineScope::create();
    auto webView = std::make_shared<testing::RecordingWebView>();
    loops.launch([navigator, webView] { return WebViewNavigatorHost::handleNavigationEvents(navigator, webView); });
    platform::coroutines::testing::runUntilIdle();

    // The loop is already listening, but the frame that removes the place runs before this
    // reload's task gets a turn.
    navigator->reload();
    shown.set(false);
    composition.runFrame();
    // Issued after the place has left the UI.
    navigator->navigateBack();
    platform::coroutines::testing::runUntilIdle();
    // Neither command reached the recording view.
    EXPECT_EQ(webView->calls, std::vector<std::string>{});
    loops.cancel();
}

// Writes that equal the held flags must not re-run readers; a changed flag re-runs them once.
TEST_F(ComposedState, WritingAFlagItsHeldValueReRunsNobody) {
    auto scope = platform::coroutines::CoroutineScope::create();
    WebViewNavigator navigator(scope);
    int reads = 0;
    composition.setContent([&] {
        restartableGroup(std::source_location::current(), [&] {
            navigator.canGoBack();
            navigator.canGoForward();
            ++reads;
        });
    });
    WebViewNavigatorHost::setCanGoBack(navigator, false);
    WebViewNavigatorHost::setCanGoForward(navigator, false);
    composition.runFrame();
    EXPECT_EQ(reads, 1);
    // canGoForward goes from false to true, the only real change, so reads goes from 1 to 2.
    WebViewNavigatorHost::setCanGoForward(navigator, true);
    composition.runFrame();
    EXPECT_EQ(reads, 2);
    scope.cancel();
}

}  // namespace
}  // namespace webview
