/*
 * Builds a WebViewState around its first content and keeps one per place in the UI. Each run
 * writes the URL content back into that state.
 */
#include "web/WebViewState.h"

#include "platform/ui/Composition.h"
#include "platform/ui/Remember.h"

namespace webview {

WebViewState::WebViewState(WebContent webContent) : content_(std::move(webContent)) {}

std::shared_ptr<WebViewState> rememberWebViewState(const std::string& url, const HttpHeaders& additionalHttpHeaders,
                                                   std::source_location site) {
    std::shared_ptr<WebViewState> state;
    platform::ui::group(site, [&] {
        state = platform::ui::remember(
            [&] { return std::make_shared<WebViewState>(WebContent::Url{url, additionalHttpHeaders}); });
        // Runs on every pass, not only the first. New url or header arguments reach a state that
        // was already made only through this write.
        state->setContent(WebContent::Url{url, additionalHttpHeaders});
    });
    return state;
}

}  // namespace webview
