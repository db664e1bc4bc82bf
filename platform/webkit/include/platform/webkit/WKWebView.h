#pragma once
// The web view. Its properties change only through its engine's reports; each change is announced by
// key-value observing ("estimatedProgress", "title", "URL", "canGoBack", "canGoForward") when the value
// actually differs. The navigation delegate is held weakly.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/uikit/UIView.h"
#include "platform/webkit/WKNavigation.h"
#include "platform/webkit/WKNavigationDelegate.h"
#include "platform/webkit/WKWebViewConfiguration.h"
#include "platform/webkit/WebEngine.h"

namespace platform::webkit {

class WKWebView : public foundation::NSObject, public uikit::UIView, private WebEngineClient {
public:
    // Uses the engine chosen by setWebEngineFactory; throws std::logic_error when none is chosen.
    static std::shared_ptr<WKWebView> initWithFrame(uikit::CGRect frame,
                                                    const std::shared_ptr<WKWebViewConfiguration>& configuration);
    WKWebView(uikit::CGRect frame, const WKWebViewConfiguration& configuration, std::unique_ptr<WebEngine> engine);
    ~WKWebView() override;

    const WKWebViewConfiguration& configuration() const { return *configuration_; }

    // Each returns the navigation it begins, or nil.
    std::shared_ptr<WKNavigation> loadRequest(const std::shared_ptr<foundation::NSURLRequest>& request);
    std::shared_ptr<WKNavigation> loadHTMLString(const std::string& html,
                                                 const std::shared_ptr<foundation::NSURL>& baseURL);
    std::shared_ptr<WKNavigation> goBack();
    std::shared_ptr<WKNavigation> goForward();
    std::shared_ptr<WKNavigation> reload();
    void stopLoading();

    // The handler runs once, on the main thread, never before this call returns.
    void evaluateJavaScript(const std::string& script, WebEngine::JavaScriptCompletion completionHandler);

    bool canGoBack() const { return canGoBack_; }
    bool canGoForward() const { return canGoForward_; }
    double estimatedProgress() const { return estimatedProgress_; }
    const std::optional<std::string>& title() const { return title_; }
    const std::shared_ptr<foundation::NSURL>& URL() const { return url_; }

    const std::optional<std::string>& customUserAgent() const { return customUserAgent_; }
    // nullopt keeps the engine's own.
    void setCustomUserAgent(std::optional<std::string> userAgent);
    bool allowsBackForwardNavigationGestures() const { return allowsBackForwardNavigationGestures_; }
    void setAllowsBackForwardNavigationGestures(bool allows);

    std::shared_ptr<WKNavigationDelegate> navigationDelegate() const { return navigationDelegate_.lock(); }
    // Not retained; an empty pointer detaches the delegate.
    void setNavigationDelegate(std::weak_ptr<WKNavigationDelegate> delegate) { navigationDelegate_ = std::move(delegate); }

private:
    enum class Phase { Requested, Provisional, Committed };
    struct Navigation {
        std::shared_ptr<WKNavigation> object;
        Phase phase;
    };

    // A report from inside the engine's call may make the delegate release this view: the view, and
    // its engine, stay until the call has returned.
    std::shared_ptr<WKNavigation> navigate(const std::function<NavigationID(WebEngine&)>& call);
    std::shared_ptr<WKNavigation> navigationFor(NavigationID navigation);
    // The tracked navigation in the given phase, or null: reports out of order are dropped.
    Navigation* tracked(NavigationID navigation, Phase expected);

    void didStartProvisionalNavigation(NavigationID navigation) override;
    void didCommitNavigation(NavigationID navigation) override;
    void didFinishNavigation(NavigationID navigation) override;
    void didFailProvisionalNavigation(NavigationID navigation, const std::shared_ptr<foundation::NSError>& error) override;
    void didFailNavigation(NavigationID navigation, const std::shared_ptr<foundation::NSError>& error) override;
    void didChangeEstimatedProgress(double progress) override;
    void didChangeTitle(const std::optional<std::string>& title) override;
    void didChangeURL(const std::string& url) override;
    void didChangeBackForward(bool canGoBack, bool canGoForward) override;

    std::shared_ptr<WKWebViewConfiguration> configuration_;
    std::unique_ptr<WebEngine> engine_;
    std::weak_ptr<WKNavigationDelegate> navigationDelegate_;
    std::map<NavigationID, Navigation> navigations_;

    bool canGoBack_ = false;
    bool canGoForward_ = false;
    double estimatedProgress_ = 0.0;
    std::optional<std::string> title_;
    std::shared_ptr<foundation::NSURL> url_;
    std::optional<std::string> customUserAgent_;
    bool allowsBackForwardNavigationGestures_ = false;
};

}  // namespace platform::webkit
