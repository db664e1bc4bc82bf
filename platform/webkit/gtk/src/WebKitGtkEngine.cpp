#include "platform/webkit/gtk/WebKitGtkEngine.h"

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "BlockedPorts.h"
#include "ErrorMapping.h"
#include "NavigationTracker.h"
#include "NetworkSessions.h"
#include "PageContent.h"
#include "PostNavigation.h"
#include "RequestHeaders.h"
#include "ScriptResult.h"
#include "platform/log/Guard.h"
#include "platform/webkit/WKWebViewConfiguration.h"

namespace platform::webkit::gtk {
namespace {

std::string textOr(const char* text, std::string fallback = {}) { return text ? text : std::move(fallback); }

// WebKitGTK's signals, wired to the navigation rules (NavigationTracker) and to the view. A request
// WebKit cannot send (a POST) is sent by PostNavigation under a navigation of its own, and WebKit's
// load of the response then carries that navigation on.
class WebKitGtkEngine final : public WebEngine {
public:
    WebKitGtkEngine(const WKWebViewConfiguration& configuration, bool ephemeralSession,
                    const std::shared_ptr<const CertificateTrust>& trust);
    ~WebKitGtkEngine() override;

    NavigationID loadRequest(const foundation::NSURLRequest& request) override;
    NavigationID loadHTMLString(const std::string& html, const std::shared_ptr<foundation::NSURL>& baseURL) override;
    NavigationID goBack() override;
    NavigationID goForward() override;
    NavigationID reload() override;
    void stopLoading() override;
    void evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) override;
    void setCustomUserAgent(const std::optional<std::string>& userAgent) override;
    void setAllowsBackForwardNavigationGestures(bool allows) override;
    GtkWidget* widget() const override { return GTK_WIDGET(view_.get()); }

private:
    NavigationID goThroughHistory(gboolean (*can)(WebKitWebView*),
                                  WebKitBackForwardListItem* (*target)(WebKitBackForwardList*),
                                  void (*go)(WebKitWebView*));
    NavigationID startPost(const foundation::NSURLRequest& request);
    // A load that fails before WebKit is asked: it starts now and fails on the next turn.
    NavigationID refuse(const std::string& uri, std::shared_ptr<foundation::NSError> error);
    // Runs `work` on a later main-loop turn, unless this engine is gone by then.
    void later(std::function<void()> work);
    void showPostResponse(NavigationID navigation, PostNavigation::Outcome outcome);

    // Feeds one event to the tracker and hands its reports to the view.
    template <class Event>
    void track(Event event);
    void deliver(const NavigationReport& report);

    void onLoadChanged(WebKitLoadEvent event);

    glib::Owned<WebKitNetworkSession> session_;
    glib::Owned<WebKitSettings> settings_;
    glib::Owned<WebKitWebView> view_;
    glib::Owned<GCancellable> scripts_ = glib::adopt(g_cancellable_new());

    NavigationTracker tracker_;
    // A request WebKit cannot send, while the tracker fetches it.
    std::unique_ptr<PostNavigation> post_;
    // Expires with the engine: a report may make the view drop it.
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
};

template <class GtkCallback>
void connect(gpointer instance, const char* signal, GtkCallback callback, gpointer self) {
    g_signal_connect(instance, signal, G_CALLBACK(callback), self);
}

WebKitGtkEngine::WebKitGtkEngine(const WKWebViewConfiguration& configuration, bool ephemeralSession,
                                 const std::shared_ptr<const CertificateTrust>& trust)
    : session_(networkSessionFor(ephemeralSession, trust)), settings_(glib::adopt(webkit_settings_new())) {
    webkit_settings_set_media_playback_allows_inline(settings_.get(), configuration.allowsInlineMediaPlayback());
    view_ = glib::retain(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session_.get(), "settings",
                                                settings_.get(), nullptr)));

    connect(view_.get(), "load-changed", +[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        logging::reportingExceptions("load-changed", [&] { static_cast<WebKitGtkEngine*>(self)->onLoadChanged(event); });
    }, this);
    connect(view_.get(), "load-failed", +[](WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error, gpointer self) {
        logging::reportingExceptions("load-failed", [&] {
            const bool cancellation = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
            static_cast<WebKitGtkEngine*>(self)->track(
                [&](NavigationTracker& tracker) { tracker.loadFailed(textOr(uri), loadError(*error, textOr(uri)), cancellation); });
        });
        // Handled: WebKit shows no error page of its own.
        return TRUE;
    }, this);
    connect(view_.get(), "load-failed-with-tls-errors",
            +[](WebKitWebView*, const char* uri, GTlsCertificate*, GTlsCertificateFlags errors, gpointer self) {
        logging::reportingExceptions("load-failed-with-tls-errors", [&] {
            static_cast<WebKitGtkEngine*>(self)->track(
                [&](NavigationTracker& tracker) { tracker.loadFailed(textOr(uri), certificateError(errors, textOr(uri)), false); });
        });
        return TRUE;
    }, this);
    connect(view_.get(), "notify::estimated-load-progress", +[](WebKitWebView* view, GParamSpec*, gpointer self) {
        logging::reportingExceptions("notify::estimated-load-progress", [&] {
            const double progress = webkit_web_view_get_estimated_load_progress(view);
            static_cast<WebKitGtkEngine*>(self)->track([&](NavigationTracker& tracker) { tracker.progressChanged(progress); });
        });
    }, this);
    connect(view_.get(), "notify::title", +[](WebKitWebView* view, GParamSpec*, gpointer self) {
        logging::reportingExceptions("notify::title", [&] {
            const char* title = webkit_web_view_get_title(view);
            if (auto* client = static_cast<WebKitGtkEngine*>(self)->client())
                client->didChangeTitle(title ? std::optional<std::string>(title) : std::nullopt);
        });
    }, this);
    connect(view_.get(), "notify::uri", +[](WebKitWebView* view, GParamSpec*, gpointer self) {
        logging::reportingExceptions("notify::uri", [&] {
            if (auto* client = static_cast<WebKitGtkEngine*>(self)->client())
                client->didChangeURL(textOr(webkit_web_view_get_uri(view)));
        });
    }, this);
    connect(webkit_web_view_get_back_forward_list(view_.get()), "changed",
            +[](WebKitBackForwardList*, WebKitBackForwardListItem*, GList*, gpointer self) {
        logging::reportingExceptions("back-forward list changed", [&] {
            auto* engine = static_cast<WebKitGtkEngine*>(self);
            if (auto* client = engine->client())
                client->didChangeBackForward(webkit_web_view_can_go_back(engine->view_.get()),
                                             webkit_web_view_can_go_forward(engine->view_.get()));
        });
    }, this);
}

WebKitGtkEngine::~WebKitGtkEngine() {
    post_.reset();
    g_cancellable_cancel(scripts_.get());
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_.get()), this);
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    webkit_web_view_stop_loading(view_.get());
}

template <class Event>
void WebKitGtkEngine::track(Event event) {
    event(tracker_);
    if (!tracker_.fetching()) post_.reset();
    // A report may start another navigation (queued behind the rest) or destroy this engine.
    std::weak_ptr<const int> alive = lifetime_;
    while (auto report = tracker_.nextReport()) {
        deliver(*report);
        if (alive.expired()) return;
    }
}

void WebKitGtkEngine::deliver(const NavigationReport& report) {
    auto* client = this->client();
    if (!client) return;
    std::visit(
        [client](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, report::Started>) client->didStartProvisionalNavigation(r.id);
            else if constexpr (std::is_same_v<R, report::Committed>) client->didCommitNavigation(r.id);
            else if constexpr (std::is_same_v<R, report::Finished>) client->didFinishNavigation(r.id);
            else if constexpr (std::is_same_v<R, report::FailedBeforeCommit>) client->didFailProvisionalNavigation(r.id, r.error);
            else if constexpr (std::is_same_v<R, report::FailedAfterCommit>) client->didFailNavigation(r.id, r.error);
            else client->didChangeEstimatedProgress(r.value);
        },
        report);
}

NavigationID WebKitGtkEngine::loadRequest(const foundation::NSURLRequest& request) {
    if (!request.URL()) return 0;
    auto uri = request.URL()->absoluteString().value_or("");
    if (usesBlockedPort(uri)) return refuse(uri, restrictedPortError(uri));
    if (request.HTTPMethod() != "GET" || request.HTTPBody()) return startPost(request);
    auto webRequest = glib::adopt(webkit_uri_request_new(uri.c_str()));
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(webRequest.get()))
        addCallerHeaders(request, headers);
    NavigationID id = 0;
    track([&](NavigationTracker& tracker) { id = tracker.loadRequested(uri); });
    webkit_web_view_load_request(view_.get(), webRequest.get());
    return id;
}

NavigationID WebKitGtkEngine::loadHTMLString(const std::string& html, const std::shared_ptr<foundation::NSURL>& baseURL) {
    auto base = baseURL ? baseURL->absoluteString() : std::nullopt;
    NavigationID id = 0;
    track([&](NavigationTracker& tracker) { id = tracker.loadRequested(base.value_or("about:blank")); });
    loadHtmlText(view_.get(), html, base ? base->c_str() : nullptr);
    return id;
}

NavigationID WebKitGtkEngine::goBack() {
    return goThroughHistory(webkit_web_view_can_go_back, webkit_back_forward_list_get_back_item, webkit_web_view_go_back);
}

NavigationID WebKitGtkEngine::goForward() {
    return goThroughHistory(webkit_web_view_can_go_forward, webkit_back_forward_list_get_forward_item,
                            webkit_web_view_go_forward);
}

NavigationID WebKitGtkEngine::goThroughHistory(gboolean (*can)(WebKitWebView*),
                                               WebKitBackForwardListItem* (*target)(WebKitBackForwardList*),
                                               void (*go)(WebKitWebView*)) {
    // Nothing there: the engine does nothing and reports nothing.
    if (!can(view_.get())) return 0;
    auto* list = webkit_web_view_get_back_forward_list(view_.get());
    NavigationID id = 0;
    track([&](NavigationTracker& tracker) { id = tracker.loadRequested(textOr(webkit_back_forward_list_item_get_uri(target(list)))); });
    go(view_.get());
    return id;
}

NavigationID WebKitGtkEngine::reload() {
    if (textOr(webkit_web_view_get_uri(view_.get())).empty()) return 0;
    NavigationID id = 0;
    track([&](NavigationTracker& tracker) { id = tracker.loadRequested(textOr(webkit_web_view_get_uri(view_.get()))); });
    webkit_web_view_reload(view_.get());
    return id;
}

void WebKitGtkEngine::stopLoading() {
    track([](NavigationTracker& tracker) { tracker.stopRequested(); });
    webkit_web_view_stop_loading(view_.get());
}

// WebKit fails and finishes the load it replaces in its own time; the POST's navigation starts now,
// so the tracker ends the replaced one first and drops its late reports.
NavigationID WebKitGtkEngine::startPost(const foundation::NSURLRequest& request) {
    auto uri = request.URL()->absoluteString().value_or("");
    webkit_web_view_stop_loading(view_.get());
    NavigationID id = 0;
    track([&](NavigationTracker& tracker) { id = tracker.fetchBegan(uri); });
    post_ = std::make_unique<PostNavigation>(session_.get(), request, textOr(webkit_settings_get_user_agent(settings_.get())),
                                             [this, id](PostNavigation::Outcome outcome) { showPostResponse(id, std::move(outcome)); });
    return id;
}

NavigationID WebKitGtkEngine::refuse(const std::string& uri, std::shared_ptr<foundation::NSError> error) {
    webkit_web_view_stop_loading(view_.get());
    NavigationID id = 0;
    track([&](NavigationTracker& tracker) { id = tracker.fetchBegan(uri); });
    later([this, id, error = std::move(error)] {
        track([&](NavigationTracker& tracker) { tracker.fetchFailed(id, error); });
    });
    return id;
}

void WebKitGtkEngine::later(std::function<void()> work) {
    struct Later {
        std::weak_ptr<const int> alive;
        std::function<void()> work;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<Later*>(data);
            if (!self->alive.expired()) logging::reportingExceptions("engine work", self->work);
            return G_SOURCE_REMOVE;
        },
        new Later{lifetime_, std::move(work)}, [](gpointer data) { delete static_cast<Later*>(data); });
}

void WebKitGtkEngine::showPostResponse(NavigationID navigation, PostNavigation::Outcome outcome) {
    // The transfer ends here; this runs inside it, so it is released on the way out.
    auto post = std::move(post_);
    if (auto* error = std::get_if<std::shared_ptr<foundation::NSError>>(&outcome))
        return track([&](NavigationTracker& tracker) { tracker.fetchFailed(navigation, *error); });
    auto& response = std::get<PostNavigation::Response>(outcome);
    track([&](NavigationTracker& tracker) { tracker.responseHandedOver(response.finalURI); });
    loadPageContent(view_.get(), response.body.get(), response.mimeType.c_str(),
                    response.charset.empty() ? nullptr : response.charset.c_str(), response.finalURI.c_str());
}

void WebKitGtkEngine::onLoadChanged(WebKitLoadEvent event) {
    auto uri = textOr(webkit_web_view_get_uri(view_.get()));
    track([&](NavigationTracker& tracker) {
        switch (event) {
            case WEBKIT_LOAD_STARTED: return tracker.loadStarted(uri);
            case WEBKIT_LOAD_REDIRECTED: return tracker.loadRedirected(uri);
            case WEBKIT_LOAD_COMMITTED: return tracker.loadCommitted();
            case WEBKIT_LOAD_FINISHED: return tracker.loadFinished();
        }
    });
}

void WebKitGtkEngine::evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) {
    webkit_web_view_evaluate_javascript(
        view_.get(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, scripts_.get(),
        [](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<JavaScriptCompletion> completion(static_cast<JavaScriptCompletion*>(data));
            logging::reportingExceptions("script completion", [&] {
                GError* rawError = nullptr;
                auto value = glib::adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &rawError));
                glib::Owned<GError> error(rawError);
                auto outcome = scriptOutcome(value.get(), error.get());
                (*completion)(std::move(outcome.result), std::move(outcome.error));
            });
        },
        new JavaScriptCompletion(std::move(completion)));
}

void WebKitGtkEngine::setCustomUserAgent(const std::optional<std::string>& userAgent) {
    if (userAgent && !userAgentFitsTheWire(*userAgent)) return;
    webkit_settings_set_user_agent(settings_.get(), userAgent ? userAgent->c_str() : nullptr);
}

void WebKitGtkEngine::setAllowsBackForwardNavigationGestures(bool allows) {
    webkit_settings_set_enable_back_forward_navigation_gestures(settings_.get(), allows);
}

}  // namespace

WebEngineFactory webKitGtkEngineFactory(EngineSettings settings) {
    auto trust = std::make_shared<const CertificateTrust>(settings.trustedCertificates);
    return [ephemeral = settings.ephemeralSessions, trust](const WKWebViewConfiguration& configuration) -> std::unique_ptr<WebEngine> {
        return std::make_unique<WebKitGtkEngine>(configuration, ephemeral, trust);
    };
}

}  // namespace platform::webkit::gtk
