/*
 * Writes each navigation phase of one WKWebView into the shared WebViewState and WebViewNavigator.
 * A start resets progress to 0, records the URL and clears the previous errors. A commit records
 * the engine's estimated progress. A finish records the title and URL, marks the load Finished and
 * copies both navigation flags. A provisional failure appends an error to the list that the next
 * start clears.
 */
#include "web/WKNavigationDelegate.h"

#include <cstdint>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/log/Log.h"
#include "platform/webkit/WKWebView.h"
#include "web/WebViewStateWriter.h"

namespace webview {

namespace {

using platform::logging::log;

// The URL's text form; a web view without a URL gives the text "null", not a missing value.
std::string urlText(const platform::webkit::WKWebView& webView) {
    // The URL is an optional object; the text comes from its description.
    const auto& url = webView.URL();
    return url ? url->description() : "null";
}

}  // namespace

WKNavigationDelegate::WKNavigationDelegate(std::shared_ptr<WebViewState> state, std::shared_ptr<WebViewNavigator> navigator)
    : state_(std::move(state)), navigator_(std::move(navigator)) {}

void WKNavigationDelegate::webViewDidStartProvisionalNavigation(platform::webkit::WKWebView& webView,
                                                                const std::shared_ptr<platform::webkit::WKNavigation>&) {
    WebViewStateWriter::setLoadingState(*state_, LoadingState::Loading{0.0f});
    WebViewStateWriter::setLastLoadedUrl(*state_, urlText(webView));
    // Errors from an earlier request are dropped at each start, so the list holds only this
    // navigation's errors.
    WebViewStateWriter::clearErrors(*state_);
    log().i([] { return "didStartProvisionalNavigation"; });
}

void WKNavigationDelegate::webViewDidCommitNavigation(platform::webkit::WKWebView& webView,
                                                      const std::shared_ptr<platform::webkit::WKNavigation>&) {
    // The engine's progress value is narrowed to float for the loading state.
    WebViewStateWriter::setLoadingState(*state_, LoadingState::Loading{static_cast<float>(webView.estimatedProgress())});
    log().i([] { return "didCommitNavigation"; });
}

void WKNavigationDelegate::webViewDidFinishNavigation(platform::webkit::WKWebView& webView,
                                                      const std::shared_ptr<platform::webkit::WKNavigation>&) {
    WebViewStateWriter::setPageTitle(*state_, webView.title());
    WebViewStateWriter::setLastLoadedUrl(*state_, urlText(webView));
    WebViewStateWriter::setLoadingState(*state_, LoadingState::Finished{});
    // The flags are read from the view at finish, in addition to the observer's updates when they
    // change.
    WebViewNavigatorHost::setCanGoBack(*navigator_, webView.canGoBack());
    WebViewNavigatorHost::setCanGoForward(*navigator_, webView.canGoForward());
    log().i([] { return "didFinishNavigation"; });
}

void WKNavigationDelegate::webViewDidFailProvisionalNavigation(platform::webkit::WKWebView&,
                                                               const std::shared_ptr<platform::webkit::WKNavigation>&,
                                                               const std::shared_ptr<platform::foundation::NSError>& error) {
    // The platform's codes are 64-bit; the error record keeps the low 32 bits.
    const auto code = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(error->code())));
    // Appended, not replacing, so several failures before the next start are all kept.
    WebViewStateWriter::appendError(*state_, WebViewError{code, error->localizedDescription()});
    log().i([] { return "didFailNavigation"; });
}

}  // namespace webview
