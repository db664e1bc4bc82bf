/*
 * Carries out IWebView on one WKWebView. URL and POST loads build an NSMutableURLRequest, and
 * unparsable URLs are logged and dropped. HTML loads are wrapped with the class's viewport header
 * and style script. Script results are turned into text and handed to the caller's callback.
 */
#include "web/IOSWebView.h"

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/log/Log.h"

namespace webview {

namespace {

using platform::foundation::NSURL;
using platform::logging::log;

// A URL text that cannot be parsed can make no request. The caller looks at no result, so the log
// is the only place where the dropped load shows.
std::shared_ptr<NSURL> requestURL(const std::string& url) {
    // initWithString gives null for text it cannot parse, and callers stop on that null.
    auto parsed = NSURL::initWithString(url);
    if (!parsed) log().w([&] { return "Not a URL, nothing loaded: " + url; });
    return parsed;
}

std::string resultText(const platform::foundation::id& result) {
    // A string result is passed as its own text; any other kind of object is passed as its
    // description.
    if (auto* text = dynamic_cast<const platform::foundation::NSString*>(result.get())) return text->string();
    // Only called with a non-null result; both callers in evaluateJavaScript test for null first.
    return result->description();
}

}  // namespace

IOSWebView::IOSWebView(std::shared_ptr<platform::webkit::WKWebView> wkWebView) : wkWebView_(std::move(wkWebView)) {}

bool IOSWebView::canGoBack() { return wkWebView_->canGoBack(); }

bool IOSWebView::canGoForward() { return wkWebView_->canGoForward(); }

void IOSWebView::loadUrl(const std::string& url, const HttpHeaders& additionalHttpHeaders) {
    log().i([&] { return "Load url: " + url; });
    auto nsUrl = requestURL(url);
    if (!nsUrl) return;
    auto request = platform::foundation::NSMutableURLRequest::initWithURL(std::move(nsUrl));
    // Sets each extra header on the request; the call takes the value first and the field name
    // second.
    for (const auto& [field, value] : additionalHttpHeaders) request->setValueForHTTPHeaderField(value, field);
    wkWebView_->loadRequest(request);
}

// Only html and baseUrl are used; the MIME type, encoding and history URL are ignored.
void IOSWebView::loadHtml(const std::optional<std::string>& html, const std::optional<std::string>& baseUrl,
                          const std::optional<std::string>&, const std::optional<std::string>&,
                          const std::optional<std::string>&) {
    // With no markup, nothing is loaded and the web view keeps its current page.
    if (!html) {
        log().e([] { return "LoadHtml: html is null"; });
        return;
    }
    std::string page;
    // Reserves the combined length so that the three appends fit in one allocation.
    page.reserve(viewportHeader.size() + html->size() + styleScript.size());
    page.append(viewportHeader).append(*html).append(styleScript);
    // With no base URL given, the base passed is null.
    auto base = baseUrl ? NSURL::URLWithString(*baseUrl) : nullptr;
    wkWebView_->loadHTMLString(page, base);
}

// Sends a POST with the raw bytes as its body and no extra headers; the text form of the URL is
// not logged here.
void IOSWebView::postUrl(const std::string& url, const Bytes& postData) {
    auto nsUrl = requestURL(url);
    if (!nsUrl) return;
    auto request = platform::foundation::NSMutableURLRequest::initWithURL(std::move(nsUrl));
    request->setHTTPMethod("POST");
    request->setHTTPBody(platform::foundation::NSData::initWithBytes(postData.data(), postData.size()));
    wkWebView_->loadRequest(request);
}

void IOSWebView::goBack() { wkWebView_->goBack(); }

void IOSWebView::goForward() { wkWebView_->goForward(); }

void IOSWebView::reload() { wkWebView_->reload(); }

void IOSWebView::stopLoading() { wkWebView_->stopLoading(); }

void IOSWebView::evaluateJavaScript(const std::string& script, const Callback<std::string>& callback) {
    // The handler holds the callback only, never the adapter.
    wkWebView_->evaluateJavaScript(
        script, [callback](const platform::foundation::id& result,
                           const std::shared_ptr<platform::foundation::NSError>& error) {
            if (error) {
                log().e([&] { return "evaluateJavaScript error: " + error->description(); });
                // On an error, the callback gets the error's localized description in the place of
                // a result.
                if (callback) callback(error->localizedDescription());
                return;
            }
            log().i([&] { return "evaluateJavaScript result: " + (result ? resultText(result) : "null"); });
            // A null result reaches the callback as an empty string, even though the log shows
            // "null".
            if (callback) callback(result ? resultText(result) : "");
        });
}

}  // namespace webview
