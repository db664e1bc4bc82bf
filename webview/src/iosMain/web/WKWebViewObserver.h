#pragma once
// Follows five properties of a web view through key-value observing and writes each new value
// into the state and the navigator.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/webkit/WKWebView.h"
#include "web/WebViewNavigator.h"
#include "web/WebViewState.h"

namespace webview {

// The key-value observing callback, as a protocol of our own.
class Observer {
public:
    virtual ~Observer() = default;
    virtual void observeValueForKeyPath(const std::optional<std::string>& keyPath, const platform::foundation::id& object,
                                        const std::shared_ptr<platform::foundation::NSDictionary>& change,
                                        void* context) = 0;
};

class WKWebViewObserver final : public platform::foundation::NSObject, public Observer {
public:
    WKWebViewObserver(std::shared_ptr<WebViewState> state, std::shared_ptr<WebViewNavigator> navigator);

    void observeValueForKeyPath(const std::optional<std::string>& keyPath, const platform::foundation::id& object,
                                const std::shared_ptr<platform::foundation::NSDictionary>& change,
                                void* context) override;

private:
    std::shared_ptr<WebViewState> state_;
    std::shared_ptr<WebViewNavigator> navigator_;
};

// Registers `observer` for each key path in list order, new values only, with a null context.
void addObservers(platform::webkit::WKWebView& webView, const platform::foundation::id& observer,
                  const std::vector<std::string>& properties);
// Removes the observation of each key path, in the same order as registration.
void removeObservers(platform::webkit::WKWebView& webView, const platform::foundation::id& observer,
                     const std::vector<std::string>& properties);

}  // namespace webview
