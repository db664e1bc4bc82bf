#pragma once
// An engine that does nothing on its own: it records what its web view asks of it, keeps each
// script's completion for the test to call, and lets the test report anything to the view.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSData.h"
#include "platform/webkit/WKWebView.h"
#include "platform/webkit/WKWebViewConfiguration.h"
#include "platform/webkit/WebEngine.h"

namespace webview::testing {

struct SentRequest {
    std::string url;
    std::string method;
    std::map<std::string, std::string> headers;
    std::optional<std::string> body;  // nullopt: the request has no body at all
};

struct SentHtml {
    std::string html;
    std::optional<std::string> baseURL;
};

class FakeEngine final : public platform::webkit::WebEngine {
public:
    std::vector<std::string> calls;
    std::vector<SentRequest> requests;
    std::vector<SentHtml> htmlLoads;
    std::vector<JavaScriptCompletion> completions;

    platform::webkit::NavigationID loadRequest(const platform::foundation::NSURLRequest& request) override {
        calls.push_back("loadRequest");
        SentRequest sent{request.URL() ? request.URL()->description() : "nil", request.HTTPMethod(),
                         request.allHTTPHeaderFields(), std::nullopt};
        if (const auto& body = request.HTTPBody()) sent.body.emplace(body->data().begin(), body->data().end());
        requests.push_back(std::move(sent));
        return ++lastNavigation_;
    }
    platform::webkit::NavigationID loadHTMLString(const std::string& html,
                                                  const std::shared_ptr<platform::foundation::NSURL>& baseURL) override {
        calls.push_back("loadHTMLString");
        htmlLoads.push_back({html, baseURL ? std::optional(baseURL->description()) : std::nullopt});
        return ++lastNavigation_;
    }
    platform::webkit::NavigationID goBack() override { return calls.push_back("goBack"), 0; }
    platform::webkit::NavigationID goForward() override { return calls.push_back("goForward"), 0; }
    platform::webkit::NavigationID reload() override { return calls.push_back("reload"), 0; }
    void stopLoading() override { calls.push_back("stopLoading"); }
    void evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) override {
        calls.push_back("evaluateJavaScript " + script);
        completions.push_back(std::move(completion));
    }
    void setCustomUserAgent(const std::optional<std::string>& userAgent) override {
        calls.push_back("setCustomUserAgent " + userAgent.value_or("nil"));
    }
    void setAllowsBackForwardNavigationGestures(bool allows) override {
        calls.push_back(std::string("setAllowsBackForwardNavigationGestures ") + (allows ? "true" : "false"));
    }
    _GtkWidget* widget() const override { return nullptr; }

    // Stands in for the engine's own reports to its view.
    platform::webkit::WebEngineClient& report() { return *client(); }
    // The view this engine serves, reachable while the view is still being made. Its client is
    // a private base of the view, so the way back to the view is through the complete object.
    const platform::webkit::WKWebView& view() {
        return *static_cast<const platform::webkit::WKWebView*>(dynamic_cast<void*>(client()));
    }

private:
    platform::webkit::NavigationID lastNavigation_ = 0;
};

// A web view on a fake engine; the view owns the engine.
struct FakeWebView {
    FakeWebView() {
        auto owned = std::make_unique<FakeEngine>();
        engine = owned.get();
        view = std::make_shared<platform::webkit::WKWebView>(
            platform::uikit::CGRectZero, *platform::webkit::WKWebViewConfiguration::init(), std::move(owned));
    }
    std::shared_ptr<platform::webkit::WKWebView> view;
    FakeEngine* engine;
};

}  // namespace webview::testing
