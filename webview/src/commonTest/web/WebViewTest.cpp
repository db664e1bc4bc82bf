// The element's front over a back of the test's own: the back records what it is handed and
// publishes a recording handle, as the platform's back publishes its adapter.
#include "web/WebView.h"

#include <gtest/gtest.h>

#include "platform/coroutines/testing/RunLoop.h"
#include "platform/ui/Composition.h"
#include "platform/ui/Node.h"
#include "web/ActualWebView.h"
#include "web/RecordingWebView.h"
#include "web/WebViewStateWriter.h"

namespace webview {
namespace {

// The navigator the front hands to the back on each call, in call order; the test clears it at its
// start.
std::vector<std::shared_ptr<WebViewNavigator>> navigatorsHandedToTheBack;
std::shared_ptr<testing::RecordingWebView> handle;

}  // namespace

// Defines the back that the front calls. It records the navigator it receives and publishes the
// handle only while the state has none, so the first publication stays.
void ActualWebView(std::shared_ptr<WebViewState> state, platform::ui::Modifier, bool,
                   std::shared_ptr<WebViewNavigator> navigator, Callback<>, Callback<>, std::source_location) {
    navigatorsHandedToTheBack.push_back(navigator);
    if (!WebViewStateWriter::webView(*state)) WebViewStateWriter::setWebView(*state, handle);
}

namespace {

using platform::ui::MutableState;

TEST(WebViewFront, TheDefaultNavigatorStaysWithTheElementAndCarriesCommandsToTheHandle) {
    navigatorsHandedToTheBack.clear();
    handle = std::make_shared<testing::RecordingWebView>();
    // NavigatorOnly content, so the commands in the test come only from the navigator.
    auto state = std::make_shared<WebViewState>(WebContent::NavigatorOnly{});
    MutableState<int> parentRuns{0};
    platform::ui::Composition composition{std::make_shared<platform::ui::Node>()};
    // Four rounds of draining the loop and running a frame, enough for the front's launched tasks
    // and any re-runs they cause to finish.
    const auto settle = [&] {
        for (int round = 0; round < 4; ++round) {
            platform::coroutines::testing::runUntilIdle();
            composition.runFrame();
        }
    };
    composition.setContent([&] {
        platform::ui::restartableGroup(std::source_location::current(), [&] {
            parentRuns.get();
            WebView(state);
        });
    });
    settle();
    // The command goes through the navigator the front handed to the back, which is the front's
    // own default navigator.
    navigatorsHandedToTheBack.back()->reload();
    settle();
    // Re-runs the parent group, to show that the front keeps the same default navigator across
    // runs.
    parentRuns.set(1);
    settle();
    navigatorsHandedToTheBack.back()->navigateBack();
    settle();

    // At least three calls to the back: the first composition and the re-runs that follow.
    ASSERT_GE(navigatorsHandedToTheBack.size(), 3u);
    for (const auto& navigator : navigatorsHandedToTheBack) EXPECT_EQ(navigator, navigatorsHandedToTheBack.front());
    // Each command reaches the handle exactly once, in the order issued, including the one sent
    // after the parent re-ran.
    EXPECT_EQ(handle->calls, (std::vector<std::string>{"reload", "goBack"}));
    composition.dispose();
    platform::coroutines::testing::runUntilIdle();
}

}  // namespace
}  // namespace webview
