#pragma once
// The observable state of one web view: what it is to show, what the engine reports about the
// page, its settings and, for the component alone, the handle on the native web view.
#include <memory>
#include <optional>
#include <source_location>
#include <string>

#include "platform/ui/State.h"
#include "setting/WebSettings.h"
#include "web/IWebView.h"
#include "web/LoadingState.h"
#include "web/WebContent.h"
#include "web/WebViewError.h"

namespace webview {

class WebViewState {
public:
    explicit WebViewState(WebContent webContent);
    WebViewState(const WebViewState&) = delete;
    WebViewState& operator=(const WebViewState&) = delete;

    const std::optional<std::string>& lastLoadedUrl() const { return lastLoadedUrl_.get(); }
    const WebContent& content() const { return content_.get(); }
    void setContent(WebContent content) { content_.set(std::move(content)); }
    const LoadingState& loadingState() const { return loadingState_.get(); }
    // Loading until Finished: also while Initializing, and at any progress.
    bool isLoading() const { return !loadingState().is<LoadingState::Finished>(); }
    const std::optional<std::string>& pageTitle() const { return pageTitle_.get(); }
    const platform::ui::StateList<WebViewError>& errorsForCurrentRequest() const { return errors_; }
    // Plain fields, read by the host once, when it creates the native web view.
    WebSettings& webSettings() { return webSettings_; }
    const WebSettings& webSettings() const { return webSettings_; }

private:
    friend struct WebViewStateWriter;

    platform::ui::MutableState<std::optional<std::string>> lastLoadedUrl_{std::nullopt};
    platform::ui::MutableState<WebContent> content_;
    platform::ui::MutableState<LoadingState> loadingState_{LoadingState::Initializing{}};
    platform::ui::MutableState<std::optional<std::string>> pageTitle_{std::nullopt};
    platform::ui::StateList<WebViewError> errors_;
    WebSettings webSettings_;
    platform::ui::MutableState<std::shared_ptr<IWebView>> webView_{nullptr};
};

// The state for the caller's place in the UI, made on the first run. Every run writes the URL
// content again, which is a change only when the URL or the headers differ.
std::shared_ptr<WebViewState> rememberWebViewState(const std::string& url, const HttpHeaders& additionalHttpHeaders = {},
                                                   std::source_location site = std::source_location::current());

}  // namespace webview
