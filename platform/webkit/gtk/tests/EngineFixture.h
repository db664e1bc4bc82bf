#pragma once
// One GTK start, one window and the loopback servers for all engine tests; each test gets a fresh
// web view (in an ephemeral session) with a delegate that records the navigation phases and an
// observer that records the key-value notifications.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Foundation.h"
#include "platform/webkit/WebKit.h"
#include "platform/webkit/gtk/WebKitGtkEngine.h"
#include "platform/webkit/testserver/PlainResponder.h"
#include "platform/webkit/testserver/RefusingPort.h"
#include "platform/webkit/testserver/TestServer.h"

namespace platform::webkit::gtk::testing {

// Phases as "start n1", "commit n1", "finish n1", "fail-provisional n1 <domain> <code>",
// "fail n1 <domain> <code>"; n1, n2, ... number the navigation objects in order of appearance.
class RecordingDelegate : public foundation::NSObject, public WKNavigationDelegate {
public:
    std::vector<std::string> events;
    std::vector<std::shared_ptr<foundation::NSError>> errors;
    // Key path -> descriptions of the new values, in order.
    std::map<std::string, std::vector<std::string>> changes;

    void webViewDidStartProvisionalNavigation(WKWebView&, const std::shared_ptr<WKNavigation>& navigation) override;
    void webViewDidCommitNavigation(WKWebView&, const std::shared_ptr<WKNavigation>& navigation) override;
    void webViewDidFinishNavigation(WKWebView&, const std::shared_ptr<WKNavigation>& navigation) override;
    void webViewDidFailProvisionalNavigation(WKWebView&, const std::shared_ptr<WKNavigation>& navigation,
                                             const std::shared_ptr<foundation::NSError>& error) override;
    void webViewDidFailNavigation(WKWebView&, const std::shared_ptr<WKNavigation>& navigation,
                                  const std::shared_ptr<foundation::NSError>& error) override;
    void observeValueForKeyPath(const std::optional<std::string>& keyPath, const foundation::id& object,
                                const std::shared_ptr<foundation::NSDictionary>& change, void* context) override;

    // Whether `count` navigations have ended (finished or failed).
    bool ended(std::size_t count = 1) const;
    // The navigation's name, given on first sight: load calls name theirs at once.
    std::string label(const std::shared_ptr<WKNavigation>& navigation);

private:
    std::vector<std::shared_ptr<WKNavigation>> seen_;
};

inline const std::vector<std::string> observedKeyPaths = {"estimatedProgress", "title", "URL", "canGoBack",
                                                           "canGoForward"};

class EngineTest : public ::testing::Test {
public:
    static testserver::TestServer& http();
    static testserver::TestServer& https();
    static std::string httpsURL(const std::string& path) { return https().url(path); }
    // A URL on a loopback port that refuses connections.
    static std::string refusedURL(const std::string& path);
    // An HTTPS URL on a loopback server that answers every connection with a plain-text HTTP error.
    static std::string plainServerAsHttpsURL(const std::string& path);

protected:
    void SetUp() override;
    void TearDown() override;

    // A view shown in the shared window, with a fresh delegate and observer, in an ephemeral session
    // that trusts `trusted` beyond the system's trust.
    std::shared_ptr<WKWebView> makeWebView(const std::shared_ptr<WKWebViewConfiguration>& configuration = nullptr,
                                           const std::vector<TrustedCertificate>& trusted = {});

    // Runs the main loop until `done` holds; fails the test after a hang guard of 20 s.
    static bool spinUntil(const std::function<bool()>& done);
    // Runs the main loop for a while, for reports that must not come.
    static void settle();

    // Each names the navigation it begins (n1, n2, ... in call order).
    void load(const std::string& url, const std::map<std::string, std::string>& headers = {});
    void load(const std::shared_ptr<foundation::NSURLRequest>& request);
    void post(const std::string& url, const std::vector<std::uint8_t>& body,
              const std::map<std::string, std::string>& headers = {});
    // Waits until `count` navigations have ended since the view was made.
    void waitForEnd(std::size_t count = 1);
    std::pair<foundation::id, std::shared_ptr<foundation::NSError>> evaluate(const std::string& script);

    std::shared_ptr<WKWebView> webView;
    std::shared_ptr<RecordingDelegate> delegate;
};

}  // namespace platform::webkit::gtk::testing
