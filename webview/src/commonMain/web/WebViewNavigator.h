#pragma once
// The command side of one web view. Each command becomes one navigation event on a shared stream
// that holds the latest event; the host's event loop carries the events out on the native web view.
#include <memory>
#include <optional>
#include <source_location>
#include <string>

#include "platform/coroutines/CoroutineScope.h"
#include "platform/coroutines/SharedStream.h"
#include "platform/coroutines/Task.h"
#include "platform/ui/State.h"
#include "web/Callback.h"
#include "web/IWebView.h"
#include "web/NavigationEvent.h"
#include "web/ValueSupport.h"

namespace webview {

class WebViewNavigator final {
public:
    explicit WebViewNavigator(platform::coroutines::CoroutineScope coroutineScope);
    WebViewNavigator(const WebViewNavigator&) = delete;
    WebViewNavigator& operator=(const WebViewNavigator&) = delete;

    // Each launches one task that emits one event, and returns at once.
    void loadUrl(std::string url, HttpHeaders additionalHttpHeaders);
    void loadHtml(std::string html, std::optional<std::string> baseUrl, std::optional<std::string> mimeType,
                  std::optional<std::string> encoding, std::optional<std::string> historyUrl);
    void postUrl(std::string url, Bytes postData);
    void evaluateJavaScript(std::string script, Callback<std::string> callback);
    void navigateBack();
    void navigateForward();
    void reload();
    void stopLoading();

    bool canGoBack() const { return canGoBack_.get(); }
    bool canGoForward() const { return canGoForward_.get(); }

private:
    using NavigationEvent = detail::NavigationEvent;
    using EventStream = platform::coroutines::SharedStream<NavigationEvent>;
    friend struct WebViewNavigatorHost;

    void emit(NavigationEvent event);
    // Never returns normally: runs until its task is cancelled.
    platform::coroutines::Task<void> handleNavigationEvents(std::shared_ptr<IWebView> webView);

    platform::coroutines::CoroutineScope coroutineScope_;
    // One held event, no further buffer, the sender waits: of commands issued while no loop
    // listens only the latest survives.
    EventStream navigationEvents_{1, 0, platform::coroutines::Overflow::Suspend};
    platform::ui::MutableState<bool> canGoBack_{false};
    platform::ui::MutableState<bool> canGoForward_{false};
};

// What only the component's host may do with a navigator: write its flags and run its event loop.
struct WebViewNavigatorHost {
    static void setCanGoBack(WebViewNavigator& navigator, bool value) { navigator.canGoBack_.set(value); }
    static void setCanGoForward(WebViewNavigator& navigator, bool value) { navigator.canGoForward_.set(value); }
    static platform::coroutines::Task<void> handleNavigationEvents(std::shared_ptr<WebViewNavigator> navigator,
                                                                   std::shared_ptr<IWebView> webView);
};

// The navigator for the caller's place in the UI, made anew when the scope changes. Without a
// scope, it uses one bound to the caller's place.
std::shared_ptr<WebViewNavigator> rememberWebViewNavigator(
    std::optional<platform::coroutines::CoroutineScope> coroutineScope = std::nullopt,
    std::source_location site = std::source_location::current());

}  // namespace webview
