#pragma once
// The platform-neutral contract of one native web view. Every operation is called on the main
// thread and returns without waiting for the engine; what follows from it reaches the state later.
#include <optional>
#include <string>

#include "web/Callback.h"
#include "web/ValueSupport.h"

namespace webview {

class IWebView {
public:
    virtual ~IWebView() = default;

    virtual bool canGoBack() = 0;
    virtual bool canGoForward() = 0;
    virtual void loadUrl(const std::string& url, const HttpHeaders& additionalHttpHeaders) = 0;
    // mimeType precedes encoding, the reverse of WebContent::Data: callers map by name.
    virtual void loadHtml(const std::optional<std::string>& html, const std::optional<std::string>& baseUrl,
                          const std::optional<std::string>& mimeType, const std::optional<std::string>& encoding,
                          const std::optional<std::string>& historyUrl) = 0;
    virtual void postUrl(const std::string& url, const Bytes& postData) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void reload() = 0;
    virtual void stopLoading() = 0;
    virtual void evaluateJavaScript(const std::string& script, const Callback<std::string>& callback) = 0;
};

}  // namespace webview
