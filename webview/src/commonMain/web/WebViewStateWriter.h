#pragma once
// The writes that only the component's own host makes: the engine's reports and the handle.
// Users of the component read the state through WebViewState alone.
#include "web/WebViewState.h"

namespace webview {

struct WebViewStateWriter {
    static void setLastLoadedUrl(WebViewState& state, std::optional<std::string> url) {
        state.lastLoadedUrl_.set(std::move(url));
    }
    static void setLoadingState(WebViewState& state, LoadingState loadingState) {
        state.loadingState_.set(std::move(loadingState));
    }
    static void setPageTitle(WebViewState& state, std::optional<std::string> title) { state.pageTitle_.set(std::move(title)); }
    static void clearErrors(WebViewState& state) { state.errors_.clear(); }
    static void appendError(WebViewState& state, WebViewError error) { state.errors_.add(std::move(error)); }
    // The content cell itself, for the element's content feed to follow as a stream.
    static const platform::ui::MutableState<WebContent>& contentCell(const WebViewState& state) { return state.content_; }
    static const std::shared_ptr<IWebView>& webView(const WebViewState& state) { return state.webView_.get(); }
    static void setWebView(WebViewState& state, std::shared_ptr<IWebView> webView) { state.webView_.set(std::move(webView)); }
};

}  // namespace webview
