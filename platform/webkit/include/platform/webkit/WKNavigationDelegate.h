#pragma once
// The navigation delegate protocol: every method optional (empty by default). A mixin without an
// object base of its own, so a delegate class derives from NSObject and from this.
#include <memory>

#include "platform/foundation/NSError.h"
#include "platform/webkit/WKNavigation.h"

namespace platform::webkit {

class WKWebView;

class WKNavigationDelegate {
public:
    virtual ~WKNavigationDelegate() = default;

    virtual void webViewDidStartProvisionalNavigation(WKWebView&, const std::shared_ptr<WKNavigation>&) {}
    virtual void webViewDidCommitNavigation(WKWebView&, const std::shared_ptr<WKNavigation>&) {}
    virtual void webViewDidFinishNavigation(WKWebView&, const std::shared_ptr<WKNavigation>&) {}
    // Before commit; no finish follows.
    virtual void webViewDidFailProvisionalNavigation(WKWebView&, const std::shared_ptr<WKNavigation>&,
                                                     const std::shared_ptr<foundation::NSError>&) {}
    // After commit; no finish follows.
    virtual void webViewDidFailNavigation(WKWebView&, const std::shared_ptr<WKNavigation>&,
                                          const std::shared_ptr<foundation::NSError>&) {}
};

}  // namespace platform::webkit
