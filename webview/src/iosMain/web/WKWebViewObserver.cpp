/*
 * Receives key-value change notices from a WKWebView and dispatches on the key path. Progress,
 * title and URL go to the WebViewState, and the two navigation flags go to the WebViewNavigator.
 * addObservers and removeObservers register and unregister the observer for a list of key paths,
 * and the host calls them with the same list. Each notice carries only the new value, so a value
 * of the wrong kind is logged and then ignored.
 */
#include "web/WKWebViewObserver.h"

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/log/Log.h"
#include "web/WebViewStateWriter.h"

namespace webview {

namespace {

using platform::foundation::id;
using platform::foundation::NSNumber;
using platform::foundation::NSString;
using platform::foundation::NSURL;
using platform::logging::log;

// The new value narrowed to the kind the key path carries; any other kind, NSNull included, is missing.
template <class T>
std::shared_ptr<T> narrowed(const id& value) {
    // dynamic_pointer_cast gives null for any other kind, which each branch treats as missing.
    return std::dynamic_pointer_cast<T>(value);
}

// Used only in the log text, so that a missing absolute string prints as "null".
std::string textOr(const std::optional<std::string>& text) { return text.value_or("null"); }

}  // namespace

WKWebViewObserver::WKWebViewObserver(std::shared_ptr<WebViewState> state, std::shared_ptr<WebViewNavigator> navigator)
    : state_(std::move(state)), navigator_(std::move(navigator)) {}

void WKWebViewObserver::observeValueForKeyPath(const std::optional<std::string>& keyPath, const id&,
                                               const std::shared_ptr<platform::foundation::NSDictionary>& change, void*) {
    // A notice without a key path is ignored.
    if (!keyPath) return;
    // Looks up the new value each time it is called; a missing change dictionary gives null.
    const auto newValue = [&] { return change ? change->objectForKey(platform::foundation::NSKeyValueChangeNewKey) : nullptr; };

    // Only these five key paths write anything; any other key path falls through with no effect.
    if (*keyPath == "estimatedProgress") {
        auto progress = narrowed<NSNumber>(newValue());
        log().i([&] { return "Observe estimatedProgress Changed " + (progress ? progress->description() : "null"); });
        // A missing or non-number value is logged but changes nothing.
        if (!progress) return;
        const float fraction = progress->floatValue();
        WebViewStateWriter::setLoadingState(*state_, LoadingState::Loading{fraction});
        // Example: 0.5 writes Loading{0.5} only, while 1.0 writes Loading{1.0} and then Finished,
        // so a full load ends Finished even before the delegate's finish.
        if (fraction >= 1.0f) WebViewStateWriter::setLoadingState(*state_, LoadingState::Finished{});
    } else if (*keyPath == "title") {
        auto title = narrowed<NSString>(newValue());
        log().i([&] { return "Observe title Changed " + (title ? title->string() : "null"); });
        // A missing title leaves the previous one in the state.
        if (title) WebViewStateWriter::setPageTitle(*state_, title->string());
    } else if (*keyPath == "URL") {
        auto url = narrowed<NSURL>(newValue());
        log().i([&] { return "Observe URL Changed " + (url ? textOr(url->absoluteString()) : "null"); });
        // Writes the absolute string as it comes, including when it is absent.
        if (url) WebViewStateWriter::setLastLoadedUrl(*state_, url->absoluteString());
    } else if (*keyPath == "canGoBack") {
        auto flag = narrowed<NSNumber>(newValue());
        log().i([&] { return "Observe canGoBack Changed " + (flag ? flag->description() : "null"); });
        // Reads the flag as a bool; a value that is not a number leaves the navigator unchanged.
        if (flag) WebViewNavigatorHost::setCanGoBack(*navigator_, flag->boolValue());
    } else if (*keyPath == "canGoForward") {
        auto flag = narrowed<NSNumber>(newValue());
        log().i([&] { return "Observe canGoForward Changed " + (flag ? flag->description() : "null"); });
        if (flag) WebViewNavigatorHost::setCanGoForward(*navigator_, flag->boolValue());
    }
}

// Registers with only the new-value option, which is what lets observeValueForKeyPath read
// NSKeyValueChangeNewKey; no context is passed.
void addObservers(platform::webkit::WKWebView& webView, const id& observer, const std::vector<std::string>& properties) {
    for (const auto& keyPath : properties)
        webView.addObserver(observer, keyPath, platform::foundation::NSKeyValueObservingOptionNew, nullptr);
}

// Removes the registration for each key path; it expects the same observer and list that
// addObservers was given.
void removeObservers(platform::webkit::WKWebView& webView, const id& observer, const std::vector<std::string>& properties) {
    for (const auto& keyPath : properties) webView.removeObserver(observer, keyPath);
}

}  // namespace webview
