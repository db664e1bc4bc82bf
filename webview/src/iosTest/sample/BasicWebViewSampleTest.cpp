/*
 * Drives the whole app screen in a phone-sized headless host over a scripted web engine, and
 * checks the laid-out elements, the draw operations and the request the page load sends. Autoplay
 * is off, so the scripted page moves on only when a test calls step. Each step is followed by
 * settle, so the layout shows the new loading state before the test reads it. The fixture disposes
 * the host and drains pending work before the scripted web is torn down.
 */
#include "sample/BasicWebViewSample.h"

#include <gtest/gtest.h>

#include "WebViewApp.h"
#include "platform/coroutines/testing/RunLoop.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/webkit/WKWebView.h"
#include "platform/webkit/testing/ScriptedEngine.h"

namespace webview {
namespace {

using platform::coroutines::testing::runUntilIdle;
using platform::ui::HeadlessHost;
using platform::ui::LaidOutElement;
using platform::uikit::CGRectMake;
using platform::webkit::testing::ScriptedPage;
using platform::webkit::testing::ScriptedWeb;

// Only the low 24 colour bits are compared against this value, so the alpha byte of the drawn
// colour does not matter.
constexpr std::uint32_t kPrimary = 0xFF6200EE;

class AppScreen : public ::testing::Test {
protected:
    AppScreen() {
        web.install();
        // With autoplay off, the engine waits for advance, which lets a test look at the screen
        // between loading steps.
        web.setAutoplay(false);
        // One progress step at 0.5 gives the page a loading phase, during which the bar is visible
        // before the load finishes.
        web.addPage(std::string(serviceStartUrl), ScriptedPage{.title = "Service", .progressSteps = {0.5}});
        host = std::make_unique<HeadlessHost>(platform::uikit::CGSize{390, 844}, [] { WebViewApp(); });
        settle();
    }
    ~AppScreen() override {
        host->dispose();
        runUntilIdle();
    }

    // Runs what the last change started and shows it.
    void settle() {
        // A change can need more than one idle run and frame before the layout catches up, because
        // a run can schedule work that only a later frame shows.
        for (int round = 0; round < 4; ++round) {
            runUntilIdle();
            host->frame();
        }
    }
    void step() {
        // A false result from advance fails the test here, so a calling loop cannot keep stepping
        // a stalled engine.
        ASSERT_TRUE(web.engines().at(0)->advance());
        settle();
    }
    std::vector<LaidOutElement> elements() const { return host->layout(); }

    ScriptedWeb web;
    std::unique_ptr<HeadlessHost> host;
};

TEST_F(AppScreen, StartsWithoutBarAndAsksForTheServicePageWithItsUserAgentAndNoExtraHeaders) {
    EXPECT_EQ(elements(), (std::vector<LaidOutElement>{{"Column", CGRectMake(0, 0, 390, 844)},
                                                       {"NativeView", CGRectMake(0, 0, 390, 844)}}));
    ASSERT_EQ(web.requests().size(), 1u);
    const auto& first = web.requests().front();
    EXPECT_EQ(first.url, serviceStartUrl);
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.userAgent, serviceUserAgent);
    EXPECT_TRUE(first.headers.empty());
}

TEST_F(AppScreen, TheBarShowsWhileLoadingAboveTheSameWebViewAndGoesWhenFinished) {
    const auto webView = host->nativeViews().at(0);

    step();  // the navigation starts
    // The 4-point bar takes the top of the screen, and the web view shrinks from 844 to 840 below
    // it, starting at y 4.
    EXPECT_EQ(elements(), (std::vector<LaidOutElement>{{"Column", CGRectMake(0, 0, 390, 844)},
                                                       {"ProgressBar", CGRectMake(0, 0, 390, 4)},
                                                       {"NativeView", CGRectMake(0, 4, 390, 840)}}));
    ASSERT_FALSE(host->drawOps().empty());
    EXPECT_EQ(host->drawOps().front().rect, CGRectMake(0, 0, 390, 4));
    EXPECT_EQ(host->drawOps().front().color.argb & 0x00FFFFFF, kPrimary & 0x00FFFFFF);

    while (web.engines().at(0)->isLoading()) step();
    EXPECT_EQ(elements(), (std::vector<LaidOutElement>{{"Column", CGRectMake(0, 0, 390, 844)},
                                                       {"NativeView", CGRectMake(0, 0, 390, 844)}}));
    EXPECT_TRUE(host->drawOps().empty());
    ASSERT_EQ(host->nativeViews().size(), 1u);
    // The native view is the same pointer as before loading: the bar comes and goes without the
    // web view being remade.
    EXPECT_EQ(host->nativeViews().at(0), webView);
    EXPECT_EQ(webView->frame(), CGRectMake(0, 0, 390, 844));
}

TEST_F(AppScreen, TheUserAgentIsAppliedOnceWhenTheWebViewIsMade) {
    auto* engine = web.engines().at(0);
    EXPECT_EQ(engine->customUserAgent(), std::string(serviceUserAgent));
    EXPECT_TRUE(engine->allowsBackForwardNavigationGestures());
    EXPECT_TRUE(host->nativeViews().at(0)->isUserInteractionEnabled());
    EXPECT_TRUE(engine->allowsInlineMediaPlayback());
}

}  // namespace
}  // namespace webview
