#include "platform/webkit/gtk/WebKitGtkEngine.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "ErrorMapping.h"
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

bool isWebURI(std::string_view uri) { return uri.rfind("http://", 0) == 0 || uri.rfind("https://", 0) == 0; }

// WebKitGTK's load events, turned into the phases of navigations with ids. WebKit runs one load at
// a time: a load that replaces a provisional one makes the old one fail ("cancelled") and finish
// before the new one starts. Every failure is followed by a FINISHED that belongs to no phase.
// A request WebKit cannot send (a POST) is sent by PostNavigation under a navigation of its own, and
// WebKit's load of the response then carries that navigation on.
class WebKitGtkEngine final : public WebEngine {
public:
    WebKitGtkEngine(const WKWebViewConfiguration& configuration, const EngineSettings& engineSettings);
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
    struct Navigation {
        NavigationID id;
        std::string uri;  // as requested, then as redirected
        bool committed = false;
    };

    // A new id for a load WebKit is asked to begin at `uri`.
    NavigationID request(std::string uri);
    NavigationID goThroughHistory(gboolean (*can)(WebKitWebView*),
                                  WebKitBackForwardListItem* (*target)(WebKitBackForwardList*),
                                  void (*go)(WebKitWebView*));
    // The id of the load WebKit started at `uri`: the newest request for that URI, else the newest
    // request, else a fresh id for a navigation the page began itself. Older requests are dropped:
    // WebKit never starts a load that a later call replaced before it started.
    NavigationID startedID(const std::string& uri);
    // A POST whose response WebKit has not started to show ends as cancelled when another load
    // replaces it.
    void cancelPost();
    NavigationID startPost(const foundation::NSURLRequest& request);
    void showPostResponse(PostNavigation::Outcome outcome);
    // Ends the navigation in its phase: before commit or after.
    void fail(const std::shared_ptr<foundation::NSError>& error);

    void onLoadChanged(WebKitLoadEvent event);
    bool onLoadFailed(WebKitLoadEvent event, const char* failingURI, GError* error);
    bool onTlsFailure(const char* failingURI, GTlsCertificateFlags errors);

    glib::Owned<WebKitNetworkSession> session_;
    glib::Owned<WebKitSettings> settings_;
    glib::Owned<WebKitWebView> view_;
    glib::Owned<GCancellable> scripts_ = glib::adopt(g_cancellable_new());

    NavigationID lastID_ = 0;
    struct Requested {
        NavigationID id;
        std::string uri;
    };
    // Load calls whose start WebKit has not reported yet, oldest first.
    std::deque<Requested> requested_;
    std::optional<Navigation> active_;
    bool ignoreNextFinish_ = false;
    // A load this engine ended itself; WebKit's own failure and finish of it are dropped.
    bool dropStaleLoad_ = false;
    // A request WebKit cannot send; its navigation has started and awaits its response.
    std::unique_ptr<PostNavigation> post_;
    // The POST's response is being shown: WebKit's start belongs to the POST's navigation.
    bool showingPostResponse_ = false;
};

WebKitGtkEngine::WebKitGtkEngine(const WKWebViewConfiguration& configuration, const EngineSettings& engineSettings)
    : session_(networkSessionFor(engineSettings.ephemeralSessions)), settings_(glib::adopt(webkit_settings_new())) {
    webkit_settings_set_media_playback_allows_inline(settings_.get(), configuration.allowsInlineMediaPlayback());
    view_ = glib::retain(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session_.get(), "settings",
                                                settings_.get(), nullptr)));

    g_signal_connect(view_.get(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                         logging::reportingExceptions("load-changed",
                                                      [&] { static_cast<WebKitGtkEngine*>(self)->onLoadChanged(event); });
                     }),
                     this);
    g_signal_connect(view_.get(), "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, const char* uri, GError* error, gpointer self) {
                         gboolean handled = TRUE;
                         logging::reportingExceptions("load-failed", [&] {
                             handled = static_cast<WebKitGtkEngine*>(self)->onLoadFailed(event, uri, error);
                         });
                         return handled;
                     }),
                     this);
    g_signal_connect(view_.get(), "load-failed-with-tls-errors",
                     G_CALLBACK(+[](WebKitWebView*, const char* uri, GTlsCertificate*, GTlsCertificateFlags errors,
                                    gpointer self) {
                         gboolean handled = TRUE;
                         logging::reportingExceptions("load-failed-with-tls-errors", [&] {
                             handled = static_cast<WebKitGtkEngine*>(self)->onTlsFailure(uri, errors);
                         });
                         return handled;
                     }),
                     this);
    g_signal_connect(view_.get(), "notify::estimated-load-progress",
                     G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer self) {
                         logging::reportingExceptions("notify::estimated-load-progress", [&] {
                             if (auto* client = static_cast<WebKitGtkEngine*>(self)->client())
                                 client->didChangeEstimatedProgress(webkit_web_view_get_estimated_load_progress(view));
                         });
                     }),
                     this);
    g_signal_connect(view_.get(), "notify::title", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer self) {
                         logging::reportingExceptions("notify::title", [&] {
                             const char* title = webkit_web_view_get_title(view);
                             if (auto* client = static_cast<WebKitGtkEngine*>(self)->client())
                                 client->didChangeTitle(title ? std::optional<std::string>(title) : std::nullopt);
                         });
                     }),
                     this);
    g_signal_connect(view_.get(), "notify::uri", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer self) {
                         logging::reportingExceptions("notify::uri", [&] {
                             if (auto* client = static_cast<WebKitGtkEngine*>(self)->client())
                                 client->didChangeURL(textOr(webkit_web_view_get_uri(view)));
                         });
                     }),
                     this);
    g_signal_connect(webkit_web_view_get_back_forward_list(view_.get()), "changed",
                     G_CALLBACK(+[](WebKitBackForwardList*, WebKitBackForwardListItem*, GList*, gpointer self) {
                         logging::reportingExceptions("back-forward list changed", [&] {
                             auto* engine = static_cast<WebKitGtkEngine*>(self);
                             if (auto* client = engine->client())
                                 client->didChangeBackForward(webkit_web_view_can_go_back(engine->view_.get()),
                                                              webkit_web_view_can_go_forward(engine->view_.get()));
                         });
                     }),
                     this);
}

WebKitGtkEngine::~WebKitGtkEngine() {
    post_.reset();
    g_cancellable_cancel(scripts_.get());
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_.get()), this);
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    webkit_web_view_stop_loading(view_.get());
}

NavigationID WebKitGtkEngine::request(std::string uri) {
    requested_.push_back({++lastID_, std::move(uri)});
    return lastID_;
}

NavigationID WebKitGtkEngine::startedID(const std::string& uri) {
    auto match = std::find_if(requested_.rbegin(), requested_.rend(), [&](const Requested& entry) { return entry.uri == uri; });
    if (match == requested_.rend()) {
        if (requested_.empty()) return ++lastID_;
        match = requested_.rbegin();
    }
    NavigationID id = match->id;
    requested_.erase(requested_.begin(), match.base());
    return id;
}

NavigationID WebKitGtkEngine::loadRequest(const foundation::NSURLRequest& request) {
    if (!request.URL()) return 0;
    if (request.HTTPMethod() != "GET" || request.HTTPBody()) return startPost(request);
    cancelPost();
    auto uri = request.URL()->absoluteString().value_or("");
    auto webRequest = glib::adopt(webkit_uri_request_new(uri.c_str()));
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(webRequest.get()))
        addCallerHeaders(request, headers);
    NavigationID id = this->request(uri);
    webkit_web_view_load_request(view_.get(), webRequest.get());
    return id;
}

NavigationID WebKitGtkEngine::loadHTMLString(const std::string& html, const std::shared_ptr<foundation::NSURL>& baseURL) {
    cancelPost();
    auto base = baseURL ? baseURL->absoluteString() : std::nullopt;
    NavigationID id = request(base.value_or("about:blank"));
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
    cancelPost();
    auto* list = webkit_web_view_get_back_forward_list(view_.get());
    NavigationID id = request(textOr(webkit_back_forward_list_item_get_uri(target(list))));
    go(view_.get());
    return id;
}

NavigationID WebKitGtkEngine::reload() {
    if (textOr(webkit_web_view_get_uri(view_.get())).empty()) return 0;
    cancelPost();
    NavigationID id = request(textOr(webkit_web_view_get_uri(view_.get())));
    webkit_web_view_reload(view_.get());
    return id;
}

void WebKitGtkEngine::cancelPost() {
    if (!post_ && !showingPostResponse_) return;
    post_.reset();
    fail(cancelledError(active_ ? active_->uri : ""));
}

void WebKitGtkEngine::stopLoading() {
    cancelPost();
    webkit_web_view_stop_loading(view_.get());
}

// WebKit starts, fails and finishes the load it replaces in its own time; the POST's navigation starts
// now, so the replaced one is ended first and its late reports are dropped.
NavigationID WebKitGtkEngine::startPost(const foundation::NSURLRequest& request) {
    cancelPost();
    if (active_) {
        webkit_web_view_stop_loading(view_.get());
        fail(cancelledError(active_->uri));
        dropStaleLoad_ = true;
    }
    requested_.clear();
    NavigationID id = ++lastID_;
    auto uri = request.URL()->absoluteString().value_or("");
    active_ = Navigation{id, uri};
    post_ = std::make_unique<PostNavigation>(session_.get(), request, textOr(webkit_settings_get_user_agent(settings_.get())),
                                             [this](PostNavigation::Outcome outcome) { showPostResponse(std::move(outcome)); });
    if (auto* client = this->client()) client->didStartProvisionalNavigation(id);
    return id;
}

void WebKitGtkEngine::showPostResponse(PostNavigation::Outcome outcome) {
    auto post = std::move(post_);
    if (auto* error = std::get_if<std::shared_ptr<foundation::NSError>>(&outcome)) return fail(*error);
    auto& response = std::get<PostNavigation::Response>(outcome);
    if (active_) active_->uri = response.finalURI;
    showingPostResponse_ = true;
    loadPageContent(view_.get(), response.body.get(), response.mimeType.c_str(),
                    response.charset.empty() ? nullptr : response.charset.c_str(), response.finalURI.c_str());
}

void WebKitGtkEngine::fail(const std::shared_ptr<foundation::NSError>& error) {
    if (!active_) return;
    auto navigation = *std::exchange(active_, std::nullopt);
    showingPostResponse_ = false;
    auto* client = this->client();
    if (!client) return;
    if (navigation.committed)
        client->didFailNavigation(navigation.id, error);
    else
        client->didFailProvisionalNavigation(navigation.id, error);
}

void WebKitGtkEngine::onLoadChanged(WebKitLoadEvent event) {
    auto uri = textOr(webkit_web_view_get_uri(view_.get()));
    switch (event) {
        case WEBKIT_LOAD_STARTED: {
            ignoreNextFinish_ = false;
            if (showingPostResponse_ && active_) {
                showingPostResponse_ = false;
                return;
            }
            // WebKit ends a load it replaces first; should it not, the view still sees an end.
            if (active_) fail(cancelledError(active_->uri));
            NavigationID id = startedID(uri);
            active_ = Navigation{id, uri};
            if (auto* client = this->client()) client->didStartProvisionalNavigation(id);
            return;
        }
        case WEBKIT_LOAD_REDIRECTED:
            if (active_) active_->uri = uri;
            return;
        case WEBKIT_LOAD_COMMITTED:
            if (!active_) return;
            // A refused port gives no failure: WebKit commits an empty page in its place.
            if (uri == "about:blank" && isWebURI(active_->uri)) {
                fail(restrictedPortError(active_->uri));
                ignoreNextFinish_ = true;
                return;
            }
            active_->committed = true;
            if (auto* client = this->client()) client->didCommitNavigation(active_->id);
            return;
        case WEBKIT_LOAD_FINISHED:
            if (std::exchange(ignoreNextFinish_, false) || !active_ || !active_->committed) return;
            {
                NavigationID id = active_->id;
                active_.reset();
                if (auto* client = this->client()) client->didFinishNavigation(id);
            }
            return;
    }
}

bool WebKitGtkEngine::onLoadFailed(WebKitLoadEvent, const char* failingURI, GError* error) {
    ignoreNextFinish_ = true;
    if (std::exchange(dropStaleLoad_, false)) return true;
    // A cancellation of another URI belongs to a load already ended as replaced.
    bool replaced = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) && active_ &&
                    active_->uri != textOr(failingURI);
    if (!replaced) fail(loadError(*error, textOr(failingURI)));
    return true;
}

bool WebKitGtkEngine::onTlsFailure(const char* failingURI, GTlsCertificateFlags errors) {
    ignoreNextFinish_ = true;
    if (active_) fail(certificateError(errors, textOr(failingURI)));
    return true;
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
    return [settings](const WKWebViewConfiguration& configuration) -> std::unique_ptr<WebEngine> {
        return std::make_unique<WebKitGtkEngine>(configuration, settings);
    };
}

}  // namespace platform::webkit::gtk
