#include "platform/webkit/gtk/WebKitGtkEngine.h"

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "BlockedPorts.h"
#include "ErrorMapping.h"
#include "LoadTimer.h"
#include "NavigationTracker.h"
#include "NetworkSessions.h"
#include "PlatformDefaults.h"
#include "PageContent.h"
#include "PostNavigation.h"
#include "RequestHeaders.h"
#include "ScriptRuns.h"
#include "platform/glib/Later.h"
#include "platform/log/Guard.h"
#include "platform/webkit/WKWebViewConfiguration.h"

namespace platform::webkit::gtk {
namespace {

std::string textOr(const char* text, std::string fallback = {}) { return text ? text : std::move(fallback); }

// WebKitGTK's signals, wired to the navigation rules (NavigationTracker) and to the view. Besides, the
// engine keeps what WebKit leaves to its user:
// - A request WebKit cannot send (a POST) is sent by PostNavigation under a navigation of its own,
//   and WebKit's load of the response then carries that navigation on.
// - A navigation that goes longer than its time-out without a sign of progress fails as timed out:
//   the tracker tells which navigation is timed and since when, a LoadTimer keeps the time.
// - A web process that does not answer a load or a stop (WebKit tells after a few seconds) is ended
//   and the command carried out anew; it always ends with its view.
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
    // A load WebKit is asked to begin at `uri` by `ask`, which asks again should the web process have
    // to be ended before WebKit starts it.
    NavigationID sendLoad(const std::string& uri, double timeoutInterval, std::function<void()> ask);
    NavigationID goThroughHistory(gboolean (*can)(WebKitWebView*),
                                  WebKitBackForwardListItem* (*target)(WebKitBackForwardList*),
                                  void (*go)(WebKitWebView*));
    NavigationID startPost(const foundation::NSURLRequest& request);
    void showPostResponse(NavigationID navigation, PostNavigation::Outcome outcome);
    // A load that fails before WebKit is asked: it starts now and fails on the next turn.
    NavigationID refuse(const std::string& uri, std::shared_ptr<foundation::NSError> error);
    // WebKit runs a javascript: URL in the shown page and reports no load: no navigation begins.
    void runJavaScriptURL(const std::string& uri);

    // Feeds one event to the tracker, hands its reports to the view and sets the timer as the tracker
    // times; false when a report made the view drop this engine.
    template <class Event>
    bool track(Event event);
    void deliver(const NavigationReport& report);

    void timeOut(NavigationID navigation);

    // Before a command: a web process that does not answer would never carry it out. False when a
    // report made the view drop this engine.
    bool endUnresponsiveWebProcess();
    void onResponsivenessChanged();
    // False when a report made the view drop this engine.
    bool endWebProcessForACommand();
    void onWebProcessTerminated();
    void heardFromWebProcess() { stopUnanswered_ = false; }

    void onLoadChanged(WebKitLoadEvent event);

    glib::Owned<WebKitNetworkSession> session_;
    glib::Owned<WebKitSettings> settings_;
    glib::Owned<WebKitWebView> view_;
    ScriptRuns scripts_;

    NavigationTracker tracker_;
    // A request WebKit cannot send, while the tracker fetches it.
    std::unique_ptr<PostNavigation> post_;

    // How WebKit is asked for the newest load it has not started yet.
    std::function<void()> unstartedLoad_;
    // A stop the web process has not answered yet.
    bool stopUnanswered_ = false;
    // The web process being ended was ended by this engine, to carry out a command.
    bool endingWebProcess_ = false;

    LoadTimer timer_{[this](NavigationID navigation) { timeOut(navigation); }};

    // Expires with the engine: a report may make the view drop it.
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
};

template <class GtkCallback>
void connect(gpointer instance, const char* signal, GtkCallback callback, gpointer self) {
    g_signal_connect(instance, signal, G_CALLBACK(callback), self);
}

glib::Owned<WebKitWebView> makeView(WebKitNetworkSession* session, WebKitSettings* settings) {
    return glib::retain(
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, "settings", settings, nullptr)));
}

WebKitGtkEngine::WebKitGtkEngine(const WKWebViewConfiguration& configuration, bool ephemeralSession,
                                 const std::shared_ptr<const CertificateTrust>& trust)
    : session_(networkSessionFor(ephemeralSession, trust)),
      settings_(glib::adopt(webkit_settings_new())),
      view_(makeView(session_.get(), settings_.get())),
      scripts_(view_.get()) {
    webkit_settings_set_media_playback_allows_inline(settings_.get(), configuration.allowsInlineMediaPlayback());

    connect(view_.get(), "load-changed", +[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        logging::reportingExceptions("load-changed", [&] { static_cast<WebKitGtkEngine*>(self)->onLoadChanged(event); });
    }, this);
    connect(view_.get(), "load-failed", +[](WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error, gpointer self) {
        logging::reportingExceptions("load-failed", [&] {
            auto* engine = static_cast<WebKitGtkEngine*>(self);
            engine->heardFromWebProcess();
            const bool cancellation = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
            engine->track(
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
    decideAsThePlatformDoes(view_.get());
    connect(view_.get(), "notify::estimated-load-progress", +[](WebKitWebView* view, GParamSpec*, gpointer self) {
        logging::reportingExceptions("notify::estimated-load-progress", [&] {
            const double progress = webkit_web_view_get_estimated_load_progress(view);
            static_cast<WebKitGtkEngine*>(self)->track([&](NavigationTracker& tracker) { tracker.progressChanged(progress); });
        });
    }, this);
    connect(view_.get(), "notify::is-loading", +[](WebKitWebView* view, GParamSpec*, gpointer self) {
        logging::reportingExceptions("notify::is-loading", [&] {
            auto* engine = static_cast<WebKitGtkEngine*>(self);
            // A web process ended to carry out a command is asked again for the load it had not started.
            if (webkit_web_view_is_loading(view) || engine->endingWebProcess_) return;
            const auto uri = textOr(webkit_web_view_get_uri(view));
            engine->track([&](NavigationTracker& tracker) { tracker.webKitStoppedLoading(uri); });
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
    connect(view_.get(), "notify::is-web-process-responsive", +[](WebKitWebView*, GParamSpec*, gpointer self) {
        logging::reportingExceptions("notify::is-web-process-responsive",
                                     [&] { static_cast<WebKitGtkEngine*>(self)->onResponsivenessChanged(); });
    }, this);
    connect(view_.get(), "web-process-terminated", +[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
        logging::reportingExceptions("web-process-terminated",
                                     [&] { static_cast<WebKitGtkEngine*>(self)->onWebProcessTerminated(); });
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
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_.get()), this);
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    // The web process ends with its view, and the scripts still pending get the terminated error. Left
    // to end on its own it may not: WebKit cannot tell a page busy with a script of its own from an idle
    // one until it asks the page something, and a busy process outlives its view by seconds.
    scripts_.webProcessEnded();
    webkit_web_view_terminate_web_process(view_.get());
}

template <class Event>
bool WebKitGtkEngine::track(Event event) {
    event(tracker_);
    if (!tracker_.fetching()) post_.reset();
    // A report may start another navigation (queued behind the rest) or destroy this engine.
    std::weak_ptr<const int> alive = lifetime_;
    while (auto report = tracker_.nextReport()) {
        deliver(*report);
        if (alive.expired()) return false;
    }
    timer_.follow(tracker_.timeOut());
    return true;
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
    if (g_ascii_strncasecmp(uri.c_str(), "javascript:", 11) == 0) {
        runJavaScriptURL(uri);
        return 0;
    }
    if (usesBlockedPort(uri)) return refuse(uri, restrictedPortError(uri));
    // Before the request goes WebKit's way or the POST's, so both refuse alike: libsoup would send a
    // method cut at a NUL or split at a line break.
    if (!methodFitsTheWire(request.HTTPMethod())) return refuse(uri, badMethodError(uri));
    if (request.HTTPMethod() != "GET" || request.HTTPBody()) return startPost(request);
    std::shared_ptr<WebKitURIRequest> webRequest(glib::adopt(webkit_uri_request_new(uri.c_str())));
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(webRequest.get()))
        addCallerHeaders(request, headers);
    return sendLoad(uri, request.timeoutInterval(),
                    [view = view_.get(), webRequest] { webkit_web_view_load_request(view, webRequest.get()); });
}

NavigationID WebKitGtkEngine::loadHTMLString(const std::string& html, const std::shared_ptr<foundation::NSURL>& baseURL) {
    auto base = baseURL ? baseURL->absoluteString() : std::nullopt;
    return sendLoad(base.value_or("about:blank"), defaultTimeoutInterval, [view = view_.get(), html, base] {
        loadHtmlText(view, html, base ? base->c_str() : nullptr);
    });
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
    return sendLoad(textOr(webkit_back_forward_list_item_get_uri(target(list))), defaultTimeoutInterval,
                    [view = view_.get(), go] { go(view); });
}

NavigationID WebKitGtkEngine::reload() {
    // After its web process ended the view has no URI, but WebKit still reloads the current item.
    auto uri = textOr(webkit_web_view_get_uri(view_.get()));
    if (uri.empty())
        if (auto* current = webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view_.get())))
            uri = textOr(webkit_back_forward_list_item_get_uri(current));
    if (uri.empty()) return 0;
    return sendLoad(uri, defaultTimeoutInterval, [view = view_.get()] { webkit_web_view_reload(view); });
}

NavigationID WebKitGtkEngine::sendLoad(const std::string& uri, double timeoutInterval, std::function<void()> ask) {
    if (!endUnresponsiveWebProcess()) return 0;
    NavigationID id = 0;
    if (!track([&](NavigationTracker& tracker) { id = tracker.loadRequested(uri, timeoutInterval); })) return id;
    scripts_.webProcessComing();
    unstartedLoad_ = ask;
    ask();
    return id;
}

void WebKitGtkEngine::stopLoading() {
    if (!endUnresponsiveWebProcess()) return;
    // WebKit drops the loads it has not started.
    unstartedLoad_ = nullptr;
    if (!track([](NavigationTracker& tracker) { tracker.stopRequested(); })) return;
    stopUnanswered_ = tracker_.webKitLoadOpen() || scripts_.pending();
    webkit_web_view_stop_loading(view_.get());
}

// WebKit fails and finishes the load it replaces in its own time; the POST's navigation starts now,
// so the tracker ends the replaced one first and drops its late reports.
NavigationID WebKitGtkEngine::startPost(const foundation::NSURLRequest& request) {
    auto uri = request.URL()->absoluteString().value_or("");
    unstartedLoad_ = nullptr;
    webkit_web_view_stop_loading(view_.get());
    NavigationID id = 0;
    if (!track([&](NavigationTracker& tracker) { id = tracker.fetchBegan(uri, request.timeoutInterval()); })) return id;
    post_ = std::make_unique<PostNavigation>(session_.get(), request, textOr(webkit_settings_get_user_agent(settings_.get())),
                                             [this, id](PostNavigation::Outcome outcome) { showPostResponse(id, std::move(outcome)); });
    return id;
}

void WebKitGtkEngine::showPostResponse(NavigationID navigation, PostNavigation::Outcome outcome) {
    // The transfer ends here; this runs inside it, so it is released on the way out.
    auto post = std::move(post_);
    if (auto* error = std::get_if<std::shared_ptr<foundation::NSError>>(&outcome)) {
        track([&](NavigationTracker& tracker) { tracker.fetchFailed(navigation, *error); });
        return;
    }
    auto& response = std::get<PostNavigation::Response>(outcome);
    if (!endUnresponsiveWebProcess()) return;
    if (!track([&](NavigationTracker& tracker) { tracker.responseHandedOver(response.finalURI); })) return;
    std::shared_ptr<GBytes> body(std::move(response.body));
    scripts_.webProcessComing();
    unstartedLoad_ = [view = view_.get(), body, mimeType = response.mimeType, charset = response.charset,
                      uri = response.finalURI] {
        loadPageContent(view, body.get(), mimeType.c_str(), charset.empty() ? nullptr : charset.c_str(), uri.c_str());
    };
    unstartedLoad_();
}

NavigationID WebKitGtkEngine::refuse(const std::string& uri, std::shared_ptr<foundation::NSError> error) {
    unstartedLoad_ = nullptr;
    webkit_web_view_stop_loading(view_.get());
    NavigationID id = 0;
    if (!track([&](NavigationTracker& tracker) { id = tracker.fetchBegan(uri); })) return id;
    glib::runLater(logging::guarded("refused load", [this, alive = std::weak_ptr(lifetime_), id, error = std::move(error)] {
        if (!alive.expired()) track([&](NavigationTracker& tracker) { tracker.fetchFailed(id, error); });
    }));
    return id;
}

void WebKitGtkEngine::runJavaScriptURL(const std::string& uri) {
    const std::string source = uri.substr(uri.find(':') + 1);
    glib::Owned<char> decoded(g_uri_unescape_string(source.c_str(), nullptr));
    scripts_.evaluate(decoded ? decoded.get() : source, [](foundation::id, std::shared_ptr<foundation::NSError>) {});
}

void WebKitGtkEngine::timeOut(NavigationID navigation) {
    bool stopWebKit = false;
    if (!track([&](NavigationTracker& tracker) { stopWebKit = tracker.timedOut(navigation); })) return;
    if (!stopWebKit) return;
    // A page stuck in its own script does not answer; its web process is ended, as for any stop.
    stopUnanswered_ = true;
    webkit_web_view_stop_loading(view_.get());
}

bool WebKitGtkEngine::endUnresponsiveWebProcess() {
    return webkit_web_view_get_is_web_process_responsive(view_.get()) || endWebProcessForACommand();
}

void WebKitGtkEngine::onResponsivenessChanged() {
    if (webkit_web_view_get_is_web_process_responsive(view_.get()) || (!unstartedLoad_ && !stopUnanswered_)) return;
    auto load = unstartedLoad_;
    if (!endWebProcessForACommand() || !load) return;
    scripts_.webProcessComing();
    unstartedLoad_ = load;
    load();
}

bool WebKitGtkEngine::endWebProcessForACommand() {
    std::weak_ptr<const int> alive = lifetime_;
    // Before WebKit answers the pending scripts itself, as unsupported results.
    scripts_.webProcessEnded();
    endingWebProcess_ = true;
    // WebKit tells of the end from inside this call.
    webkit_web_view_terminate_web_process(view_.get());
    if (alive.expired()) return false;
    endingWebProcess_ = false;
    return true;
}

void WebKitGtkEngine::onWebProcessTerminated() {
    scripts_.webProcessEnded();
    heardFromWebProcess();
    if (!endingWebProcess_) unstartedLoad_ = nullptr;
    const auto how = endingWebProcess_ ? NavigationTracker::ProcessEnd::EndedForACommand : NavigationTracker::ProcessEnd::Died;
    track([&](NavigationTracker& tracker) { tracker.webProcessEnded(how); });
}

void WebKitGtkEngine::onLoadChanged(WebKitLoadEvent event) {
    heardFromWebProcess();
    if (event == WEBKIT_LOAD_STARTED) unstartedLoad_ = nullptr;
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
    scripts_.evaluate(script, [this, alive = std::weak_ptr<const int>(lifetime_), completion = std::move(completion)](
                                  foundation::id result, std::shared_ptr<foundation::NSError> error) {
        if (!alive.expired()) heardFromWebProcess();
        completion(std::move(result), std::move(error));
    });
}

void WebKitGtkEngine::setCustomUserAgent(const std::optional<std::string>& userAgent) {
    // An empty agent is none, as on the platform: the engine's own.
    const bool custom = userAgent && !userAgent->empty();
    if (custom && !userAgentFitsTheWire(*userAgent)) return;
    webkit_settings_set_user_agent(settings_.get(), custom ? userAgent->c_str() : nullptr);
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
