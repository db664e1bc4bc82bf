#pragma once
// Turns the phases of each navigation of one web view into writes on its state and navigator.
#include <memory>

#include "platform/foundation/NSObject.h"
#include "platform/webkit/WKNavigationDelegate.h"
#include "web/WebViewNavigator.h"
#include "web/WebViewState.h"

namespace webview {

class WKNavigationDelegate final : public platform::foundation::NSObject, public platform::webkit::WKNavigationDelegate {
public:
    WKNavigationDelegate(std::shared_ptr<WebViewState> state, std::shared_ptr<WebViewNavigator> navigator);

    void webViewDidStartProvisionalNavigation(platform::webkit::WKWebView& webView,
                                              const std::shared_ptr<platform::webkit::WKNavigation>& navigation) override;
    void webViewDidCommitNavigation(platform::webkit::WKWebView& webView,
                                    const std::shared_ptr<platform::webkit::WKNavigation>& navigation) override;
    void webViewDidFinishNavigation(platform::webkit::WKWebView& webView,
                                    const std::shared_ptr<platform::webkit::WKNavigation>& navigation) override;
    void webViewDidFailProvisionalNavigation(platform::webkit::WKWebView& webView,
                                             const std::shared_ptr<platform::webkit::WKNavigation>& navigation,
                                             const std::shared_ptr<platform::foundation::NSError>& error) override;

    // The navigator whose flags this delegate writes. Only tests read it: the one an element makes
    // for itself when given none can be seen nowhere else.
    const std::shared_ptr<WebViewNavigator>& navigator() const { return navigator_; }

private:
    std::shared_ptr<WebViewState> state_;
    std::shared_ptr<WebViewNavigator> navigator_;
};

}  // namespace webview
