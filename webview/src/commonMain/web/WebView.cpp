#include "web/WebView.h"

#include "platform/coroutines/Task.h"
#include "platform/ui/Composition.h"
#include "platform/ui/Effects.h"
#include "platform/ui/StateStream.h"
#include "web/ActualWebView.h"
#include "web/WebViewStateWriter.h"

namespace webview {

namespace {

using platform::coroutines::Task;

void load(const WebContent& content, WebViewState& state, IWebView& webView) {
    if (auto* url = content.get_if<WebContent::Url>()) {
        WebViewStateWriter::setLastLoadedUrl(state, url->url);
        webView.loadUrl(url->url, url->additionalHttpHeaders);
    } else if (auto* data = content.get_if<WebContent::Data>()) {
        webView.loadHtml(data->data, data->baseUrl, data->mimeType, data->encoding, data->historyUrl);
    } else if (auto* post = content.get_if<WebContent::Post>()) {
        webView.postUrl(post->url, post->postData);
    }
}

// Each content that differs from the last one delivered becomes one load; never ends on its own.
Task<void> feedContent(std::shared_ptr<WebViewState> state, std::shared_ptr<IWebView> webView) {
    auto contents = platform::ui::streamOf(WebViewStateWriter::contentCell(*state));
    while (true) load(co_await contents.next(), *state, *webView);
}

}  // namespace

const Callback<>& doNothing() {
    static const Callback<> instance([] {});
    return instance;
}

void WebView(std::shared_ptr<WebViewState> state, platform::ui::Modifier modifier, bool captureBackPresses,
             std::shared_ptr<WebViewNavigator> navigator, Callback<> onCreated, Callback<> onDispose,
             std::source_location site) {
    platform::ui::restartableGroup(site, [=] {
        // Resolved on every run: the body is kept and re-run, so the default must not be stored in it.
        auto resolvedNavigator = navigator;
        if (!resolvedNavigator) {
            platform::ui::group(std::source_location::current(),
                                [&] { resolvedNavigator = rememberWebViewNavigator(); });
        }

        // Subscribes this element to the handle: the back sets it when it made the native view.
        auto webView = WebViewStateWriter::webView(*state);
        if (webView) {
            platform::ui::group(std::source_location::current(), [&] {
                platform::ui::EffectTask(platform::ui::keys(webView, resolvedNavigator), [resolvedNavigator, webView] {
                    return WebViewNavigatorHost::handleNavigationEvents(resolvedNavigator, webView);
                });
                platform::ui::EffectTask(platform::ui::keys(webView, state),
                                             [state, webView] { return feedContent(state, webView); });
            });
        }
        ActualWebView(state, modifier, captureBackPresses, resolvedNavigator, onCreated, onDispose);
    });
}

}  // namespace webview
