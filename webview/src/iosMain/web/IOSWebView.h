/*
 * IOSWebView keeps shared ownership of one WKWebView, and every override forwards to it. The two
 * string constants are wrapped around each HTML load by loadHtml. The host makes one adapter for
 * each view it creates and publishes it into the WebViewState as that state's handle.
 */
#pragma once
// The web view contract carried out on one WKWebView, each operation as one WebKit call.
#include <memory>
#include <string_view>

#include "platform/webkit/WKWebView.h"
#include "web/IWebView.h"

namespace webview {

// final: nothing overrides these forwarding methods.
class IOSWebView final : public IWebView {
public:
    // Put around every HTML load: a phone-width viewport before the markup, a dark style after it.
    static constexpr std::string_view viewportHeader =
        "<header><meta name='viewport' content='width=device-width, initial-scale=1.0, maximum-scale=1.0, "
        "minimum-scale=1.0, user-scalable=no'></header>";
    static constexpr std::string_view styleScript =
        "javascript:(function() {\n"
        "    \n"
        "        var node = document.createElement('style');\n"
        "\n"
        "        node.type = 'text/css';\n"
        "        node.innerHTML = 'body {\n"
        "            color: white;\n"
        "            background-color: black;\n"
        "        }';\n"
        "\n"
        "        document.head.appendChild(node);\n"
        "     \n"
        "    })()";

    // Takes shared ownership, so the view lives at least as long as any adapter still held by a
    // state.
    explicit IOSWebView(std::shared_ptr<platform::webkit::WKWebView> wkWebView);

    bool canGoBack() override;
    bool canGoForward() override;
    void loadUrl(const std::string& url, const HttpHeaders& additionalHttpHeaders) override;
    void loadHtml(const std::optional<std::string>& html, const std::optional<std::string>& baseUrl,
                  const std::optional<std::string>& mimeType, const std::optional<std::string>& encoding,
                  const std::optional<std::string>& historyUrl) override;
    void postUrl(const std::string& url, const Bytes& postData) override;
    void goBack() override;
    void goForward() override;
    void reload() override;
    void stopLoading() override;
    void evaluateJavaScript(const std::string& script, const Callback<std::string>& callback) override;

private:
    // Never reassigned after construction; every operation goes to this one view.
    std::shared_ptr<platform::webkit::WKWebView> wkWebView_;
};

}  // namespace webview
