// The element on the real engine in a GTK window, against a loopback server: one page's road from
// content to state, a link and a back through the navigator, and a refused connection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>

#include "platform/coroutines/testing/RunLoop.h"
#include "platform/ui/HostingViewController.h"
#include "platform/ui/Modifier.h"
#include "platform/webkit/WebEngine.h"
#include "platform/webkit/gtk/WebKitGtkEngine.h"
#include "platform/webkit/testserver/TestServer.h"
#include "web/WebView.h"
#include "web/WriteLog.h"

namespace webview {
namespace {

using namespace std::chrono_literals;
using platform::coroutines::testing::runUntil;
using platform::webkit::testserver::TestServer;
using ::testing::ElementsAre;

TEST(WebViewOnTheEngine, ShowsAPageFollowsALinkAndBackAndRecordsARefusedConnection) {
    gtk_init();
    platform::webkit::setWebEngineFactory(platform::webkit::gtk::webKitGtkEngineFactory({.ephemeralSessions = true}));
    TestServer server;
    const auto first = server.url("/page/First");
    const auto next = server.url("/page/First-next");
    // A server that has gone leaves a port nothing listens on.
    const auto refused = TestServer().url("/page/Gone");

    auto scope = platform::coroutines::CoroutineScope::create();
    auto state = std::make_shared<WebViewState>(WebContent::Url{first, {}});
    auto navigator = std::make_shared<WebViewNavigator>(scope);
    auto controller = platform::ui::HostingViewController(
        [=] { WebView(state, platform::ui::Modifier().fillSize(), true, navigator); });
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_window_set_child(GTK_WINDOW(window), controller->view()->widget());
    gtk_window_present(GTK_WINDOW(window));

    const auto finishedWithTitle = [&](const std::string& title) {
        return runUntil([&] { return !state->isLoading() && state->pageTitle() == title; }, 20s);
    };

    ASSERT_TRUE(finishedWithTitle("First"));
    EXPECT_EQ(state->lastLoadedUrl(), first);
    EXPECT_FALSE(navigator->canGoBack());
    EXPECT_EQ(state->errorsForCurrentRequest().size(), 0u);

    navigator->evaluateJavaScript("document.getElementById('next').click()", nullptr);
    ASSERT_TRUE(finishedWithTitle("First-next"));
    EXPECT_EQ(state->lastLoadedUrl(), next);
    EXPECT_TRUE(runUntil([&] { return navigator->canGoBack(); }, 5s));
    EXPECT_FALSE(navigator->canGoForward());

    navigator->navigateBack();
    ASSERT_TRUE(finishedWithTitle("First"));
    EXPECT_TRUE(runUntil([&] { return navigator->canGoForward() && !navigator->canGoBack(); }, 5s));
    EXPECT_EQ(state->lastLoadedUrl(), first);

    // The start's writes, then the failure's error with nothing between: the failure leaves the
    // loading state as the start left it. (What the engine reports afterwards is the observer's.)
    testing::WriteLog writes;
    writes.follow("loadingState", [&] { return state->loadingState().toString(); });
    writes.follow("errors", [&] { return std::to_string(state->errorsForCurrentRequest().size()) + " errors"; });
    state->setContent(WebContent::Url{refused, {}});
    ASSERT_TRUE(runUntil([&] { return state->errorsForCurrentRequest().size() > 0; }, 20s));
    runUntil([] { return false; }, 500ms);  // for any report that must not come
    ASSERT_EQ(state->errorsForCurrentRequest().size(), 1u);
    EXPECT_EQ(state->errorsForCurrentRequest().get(0).code, -1004);
    EXPECT_FALSE(state->errorsForCurrentRequest().get(0).description.empty());
    const auto failure = std::ranges::find(writes.entries, "errors=1 errors");
    ASSERT_NE(failure, writes.entries.end());
    ASSERT_GE(failure - writes.entries.begin(), 2);
    EXPECT_THAT(std::vector(failure - 2, failure + 1),
                ElementsAre("loadingState=Loading(progress=0.0)", "errors=0 errors", "errors=1 errors"));

    controller.reset();
    gtk_window_destroy(GTK_WINDOW(window));
    scope.cancel();
    runUntil([] { return false; }, 200ms);
    platform::webkit::setWebEngineFactory({});
}

}  // namespace
}  // namespace webview
