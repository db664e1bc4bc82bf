#pragma once
// The engine behind a WKWebView: the view forwards its calls to it and learns everything it shows
// (phases, progress, title, URL, back/forward flags) from the engine's reports to its client.
//
// Contract for engines:
// - Everything happens on the main thread; calls return at once, the work and its reports come later
//   from the GLib main loop (a report may also come from inside a call, the view copes).
// - Each navigation has an id the engine chooses (non-zero, never reused). Load calls return the id of
//   the navigation they begin, 0 when they begin none (back with nothing behind). Navigations the
//   engine starts itself (links, redirects by script) get fresh ids at their start report. Ids grow:
//   once a navigation starts, an earlier one that has not started never will, and is never reported.
// - A navigation reports didStartProvisionalNavigation, then either didFailProvisionalNavigation, or
//   didCommitNavigation followed by didFinishNavigation or didFailNavigation. Nothing after a failure.
// - Value reports carry the engine's current value; repeating an unchanged value is harmless.
// - evaluateJavaScript calls its completion exactly once with a result (nil for no value: undefined)
//   or an error.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"

struct _GtkWidget;

namespace platform::webkit {

class WKWebViewConfiguration;

using NavigationID = std::uint64_t;

class WebEngineClient {
public:
    virtual ~WebEngineClient() = default;

    virtual void didStartProvisionalNavigation(NavigationID navigation) = 0;
    virtual void didCommitNavigation(NavigationID navigation) = 0;
    virtual void didFinishNavigation(NavigationID navigation) = 0;
    virtual void didFailProvisionalNavigation(NavigationID navigation,
                                              const std::shared_ptr<foundation::NSError>& error) = 0;
    virtual void didFailNavigation(NavigationID navigation, const std::shared_ptr<foundation::NSError>& error) = 0;

    // 0.0 to 1.0.
    virtual void didChangeEstimatedProgress(double progress) = 0;
    // nullopt before the first commit.
    virtual void didChangeTitle(const std::optional<std::string>& title) = 0;
    // The text of the current URL; empty when there is none.
    virtual void didChangeURL(const std::string& url) = 0;
    virtual void didChangeBackForward(bool canGoBack, bool canGoForward) = 0;
};

class WebEngine {
public:
    using JavaScriptCompletion = std::function<void(foundation::id result, std::shared_ptr<foundation::NSError> error)>;

    virtual ~WebEngine() = default;

    // The view attaches itself right after creation and detaches (null) before destroying the engine.
    void setClient(WebEngineClient* client) { client_ = client; }

    virtual NavigationID loadRequest(const foundation::NSURLRequest& request) = 0;
    // A null base URL loads the page as about:blank with an opaque origin.
    virtual NavigationID loadHTMLString(const std::string& html, const std::shared_ptr<foundation::NSURL>& baseURL) = 0;
    virtual NavigationID goBack() = 0;
    virtual NavigationID goForward() = 0;
    virtual NavigationID reload() = 0;
    virtual void stopLoading() = 0;
    virtual void evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) = 0;

    // nullopt restores the engine's own user agent.
    virtual void setCustomUserAgent(const std::optional<std::string>& userAgent) = 0;
    virtual void setAllowsBackForwardNavigationGestures(bool allows) = 0;

    // The widget that shows the page, or null for an engine without one. The view takes a reference.
    virtual _GtkWidget* widget() const = 0;

protected:
    // Null when no view is attached: check before reporting.
    WebEngineClient* client() const { return client_; }

private:
    WebEngineClient* client_ = nullptr;
};

using WebEngineFactory = std::function<std::unique_ptr<WebEngine>(const WKWebViewConfiguration&)>;

// Chooses the engine for web views created from now on; an empty factory restores the system's.
void setWebEngineFactory(WebEngineFactory factory);

// The platform's own engine, which web views get while no other is chosen; the app framework sets it
// when an app starts. Without either, creating a view throws std::logic_error.
void setSystemWebEngineFactory(WebEngineFactory factory);

}  // namespace platform::webkit
