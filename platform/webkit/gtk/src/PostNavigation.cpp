/*
 * Sends the request with libsoup on a session of its own, whose cookie jar is filled from the
 * WebKit session's cookies for the URI before sending and read back into that session afterwards.
 * Control runs from the constructor to the cookie read, then send, then received, then one cookie
 * store per jar cookie, and ends in finish, which calls done. Each asynchronous step holds the
 * Transfer through a heap shared_ptr made by async and reclaimed by take, so the Transfer outlives
 * PostNavigation while calls are pending. The abandoned flag, set by finish or by the destructor,
 * makes every later step return without acting.
 */
#include "PostNavigation.h"

#include <optional>

#include <libsoup/soup.h>

#include "ErrorMapping.h"
#include "NetworkSessions.h"
#include "RequestHeaders.h"
#include "platform/glib/Later.h"
#include "platform/log/Guard.h"

namespace platform::webkit::gtk {

// Shared with the pending async calls: each holds a reference, so a call that completes after the
// navigation was dropped finds `abandoned` set and touches nothing else.
struct PostNavigation::Transfer : std::enable_shared_from_this<Transfer> {
    // A cookie manager must not outlive its session: its last release then calls into the session's
    // freed store. The view's session may go while the transfer runs, so the transfer keeps it, and
    // keeps it a little longer than itself: the task of a cookie call still holds the manager while
    // its callback drops the transfer's last reference.
    glib::Owned<WebKitNetworkSession> session;
    // A libsoup session for this transfer alone; its one added feature is jar, so the WebKit
    // session's cookies reach the wire through it.
    glib::Owned<SoupSession> soup;
    glib::Owned<SoupCookieJar> jar;
    glib::Owned<SoupMessage> message;
    // Passed to every cookie and send call, and cancelled by the destructor.
    glib::Owned<GCancellable> cancellable = glib::adopt(g_cancellable_new());
    std::string uri;
    std::string host;
    std::function<void(Outcome)> done;
    // Every callback checks this first, so done runs at most once and never after the destructor.
    bool abandoned = false;
    // Cookie stores still pending once the response arrived; the one that takes it to zero
    // finishes.
    int cookiesToStore = 0;
    // Held between the response arriving and the last cookie store completing.
    std::optional<Response> response;

    template <typename Call>
    void async(Call call) {
        // The heap shared_ptr is the pending call's reference, passed as GLib user data; its
        // callback must reclaim it with take exactly once.
        call(new std::shared_ptr<Transfer>(shared_from_this()));
    }
    static std::shared_ptr<Transfer> take(gpointer data) {
        // Adopting the holder deletes it as this returns, leaving the reference in the returned
        // pointer.
        std::unique_ptr<std::shared_ptr<Transfer>> holder(static_cast<std::shared_ptr<Transfer>*>(data));
        return std::move(*holder);
    }

    ~Transfer() {
        // The session is released on a later idle turn, not here: this may run inside a cookie
        // callback whose task still holds the session's cookie manager.
        glib::runLater([session = std::move(session)]() noexcept {}, G_PRIORITY_DEFAULT_IDLE);
    }

    WebKitCookieManager* cookieManager() const { return webkit_network_session_get_cookie_manager(session.get()); }
    void send();
    void received(GBytes* body, GError* error);
    void finish(Outcome outcome) {
        // Set before done, so nothing still pending acts after the outcome is given, even if done
        // destroys the PostNavigation.
        abandoned = true;
        done(std::move(outcome));
    }
};

PostNavigation::PostNavigation(WebKitNetworkSession* session, const foundation::NSURLRequest& request,
                               const std::string& userAgent, std::function<void(Outcome)> done)
    : transfer_(std::make_shared<Transfer>()) {
    auto& transfer = *transfer_;
    transfer.done = std::move(done);
    transfer.uri = request.URL()->absoluteString().value_or("");
    transfer.session = glib::retain(session);
    transfer.jar = glib::adopt(soup_cookie_jar_new());
    transfer.soup = glib::adopt(soup_session_new_with_options("user-agent", userAgent.c_str(), nullptr));
    soup_session_add_feature(transfer.soup.get(), SOUP_SESSION_FEATURE(transfer.jar.get()));

    transfer.message = glib::adopt(soup_message_new(request.HTTPMethod().c_str(), transfer.uri.c_str()));
    if (!transfer.message) {
        // A URI libsoup cannot parse fails later on the main loop, not inside the constructor;
        // self keeps the transfer alive until then, and abandoned skips it if this was destroyed
        // first.
        glib::runLater(logging::guarded("POST navigation", [self = transfer_, error = badURLError(transfer.uri)] {
            if (!self->abandoned) self->finish(error);
        }));
        return;
    }
    GUri* target = soup_message_get_uri(transfer.message.get());
    // Kept for the certificate check, which asks the WebKit session's trust about this host.
    transfer.host = g_uri_get_host(target);
    // A top-level navigation: its own site is the first party, so its cookies are not third-party.
    soup_message_set_first_party(transfer.message.get(), target);
    addCallerHeaders(request, soup_message_get_request_headers(transfer.message.get()));
    const auto& body = request.HTTPBody();
    // A request with no body sends zero bytes.
    glib::Owned<GBytes> bytes(body ? g_bytes_new(body->bytes(), body->length()) : g_bytes_new(nullptr, 0));
    soup_message_set_request_body_from_bytes(transfer.message.get(), nullptr, bytes.get());
    g_signal_connect(transfer.message.get(), "accept-certificate",
                     G_CALLBACK(+[](SoupMessage*, GTlsCertificate* certificate, GTlsCertificateFlags, gpointer data) {
                         auto* transfer = static_cast<Transfer*>(data);
                         // The answer follows the trust the WebKit session was created with. The
                         // handler holds a raw pointer rather than a reference, so the destructor
                         // disconnects it.
                         return gboolean(sessionTrusts(transfer->session.get(), certificate, transfer->host));
                     }),
                     &transfer);

    // First step: send runs only from this callback, once the jar holds the cookies.
    transfer.async([&](auto* data) {
        webkit_cookie_manager_get_cookies(
            transfer.cookieManager(), transfer.uri.c_str(), transfer.cancellable.get(),
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto self = Transfer::take(data);
                // A failed read gives a null list, and the request then goes without cookies.
                GList* cookies = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
                if (self->abandoned) {
                    // Nothing takes these cookies now, so they are freed along with the list.
                    g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
                    return;
                }
                // The jar takes the cookies over.
                for (GList* cookie = cookies; cookie; cookie = cookie->next)
                    soup_cookie_jar_add_cookie_full(self->jar.get(), static_cast<SoupCookie*>(cookie->data), nullptr,
                                                    nullptr);
                // Only the list nodes are freed: the cookies now belong to the jar.
                g_list_free(cookies);
                logging::reportingExceptions("POST navigation", [&] { self->send(); });
            },
            data);
    });
}

void PostNavigation::Transfer::send() {
    async([&](auto* data) {
        soup_session_send_and_read_async(
            soup.get(), message.get(), G_PRIORITY_DEFAULT, cancellable.get(),
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto self = Transfer::take(data);
                GError* rawError = nullptr;
                glib::Owned<GBytes> body(soup_session_send_and_read_finish(SOUP_SESSION(source), result, &rawError));
                glib::Owned<GError> error(rawError);
                logging::reportingExceptions("POST navigation", [&] {
                    // body may be null on error; release hands it to received, which adopts it.
                    if (!self->abandoned) self->received(body.release(), error.get());
                });
            },
            data);
    });
}

void PostNavigation::Transfer::received(GBytes* rawBody, GError* error) {
    glib::Owned<GBytes> body(rawBody);
    if (error) {
        // A certificate that neither the system nor the session trusts: the error carries
        // libsoup's flags for it.
        if (g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE))
            return finish(certificateError(soup_message_get_tls_peer_certificate_errors(message.get()), uri));
        return finish(loadError(*error, uri));
    }
    Response answer;
    glib::Owned<char> finalURI(g_uri_to_string(soup_message_get_uri(message.get())));
    answer.finalURI = finalURI.get();
    answer.body = std::move(body);
    GHashTable* parameters = nullptr;
    const char* mimeType = soup_message_headers_get_content_type(soup_message_get_response_headers(message.get()),
                                                                 &parameters);
    // A response with no Content-Type is taken as HTML. For example, "text/plain;
    // charset=ISO-8859-1" gives text/plain and charset ISO-8859-1, while a missing charset
    // parameter leaves charset empty.
    answer.mimeType = mimeType ? mimeType : "text/html";
    if (parameters) {
        if (auto charset = static_cast<const char*>(g_hash_table_lookup(parameters, "charset"))) answer.charset = charset;
        g_hash_table_destroy(parameters);
    }
    // Kept until every cookie is back in the WebKit session.
    response = std::move(answer);

    GSList* cookiesBack = soup_cookie_jar_all_cookies(jar.get());
    // Counted before any store starts, and the callbacks come later, so none decrements it early;
    // with three cookies, the third callback takes it to zero and finishes.
    cookiesToStore = static_cast<int>(g_slist_length(cookiesBack));
    for (GSList* cookie = cookiesBack; cookie; cookie = cookie->next) {
        async([&](auto* data) {
            webkit_cookie_manager_add_cookie(
                cookieManager(), static_cast<SoupCookie*>(cookie->data), cancellable.get(),
                [](GObject* source, GAsyncResult* result, gpointer data) {
                    auto self = Transfer::take(data);
                    webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
                    logging::reportingExceptions("POST navigation", [&] {
                        // A failed store is ignored and counted all the same, so one failing
                        // cookie does not hold the response back.
                        if (!self->abandoned && --self->cookiesToStore == 0) self->finish(std::move(*self->response));
                    });
                },
                data);
        });
    }
    g_slist_free_full(cookiesBack, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    // With an empty jar, the response is handed over in this same callback.
    if (cookiesToStore == 0) finish(std::move(*response));
}

PostNavigation::~PostNavigation() {
    // Pending callbacks still keep the transfer, but they do nothing more once they see this.
    transfer_->abandoned = true;
    g_cancellable_cancel(transfer_->cancellable.get());
    // message is null when the constructor stopped at a bad URI, and then no handler was
    // connected.
    if (transfer_->message) g_signal_handlers_disconnect_by_data(transfer_->message.get(), transfer_.get());
}

}  // namespace platform::webkit::gtk
