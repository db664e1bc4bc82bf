#include "sample/BasicWebViewSample.h"

#include "platform/ui/Composition.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Theme.h"
#include "web/WebView.h"

#ifndef WEBVIEW_SERVICE_HOST
#error "WEBVIEW_SERVICE_HOST names the service's web host; the build sets it"
#endif

namespace webview {

const std::string_view serviceStartUrl = "https://" WEBVIEW_SERVICE_HOST "/page/application-mobile";

void BasicWebViewSample(std::source_location site) {
    platform::ui::restartableGroup(site, [] {
        auto state = rememberWebViewState(std::string(serviceStartUrl));
        // Read by the host once, when it creates the native web view: it must be set before that.
        state->webSettings().setCustomUserAgentString(std::string(serviceUserAgent));
        auto navigator = rememberWebViewNavigator();

        platform::ui::Theme([state, navigator] {
            platform::ui::Column(platform::ui::Modifier(), [state, navigator] {
                const LoadingState loadingState = state->loadingState();
                // A section of its own, so the element after it keeps its place whether or not the bar shows.
                platform::ui::group(std::source_location::current(), [&] {
                    if (auto* loading = loadingState.get_if<LoadingState::Loading>())
                        platform::ui::ProgressBar(loading->progress, platform::ui::Modifier().fillWidth());
                });
                WebView(state, platform::ui::Modifier().fillSize(), /*captureBackPresses=*/true, navigator);
            });
        });
    });
}

}  // namespace webview
