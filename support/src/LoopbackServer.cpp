/*
 * Wraps a libsoup SoupServer that listens on loopback, with one handler for every path and timers
 * for actions and answers that run later. State holds the handler, the server, its port and the
 * ids of timers still due. The destructor removes those timers before disconnecting the server, so
 * no scheduled work runs afterwards. Each call into user code goes through ranToItsEnd. An
 * exception is therefore printed to stderr instead of crossing libsoup's or GLib's C callbacks,
 * and a request whose answer threw gets 500.
 */
#include "support/LoopbackServer.h"

#include <cstdio>
#include <exception>
#include <set>
#include <utility>

#include "platform/glib/Owned.h"

namespace support {

using platform::glib::Owned;

struct LoopbackServer::State {
    Handler handler;
    Owned<SoupServer> server;
    std::uint16_t port = 0;
    // Timers still due; removed with the server.
    std::set<guint> timers;
};

namespace {

Owned<SoupServer> makeServer(const LoopbackServer::Options& options) {
    // Both paths empty means plain HTTP. If either is set, the two files are loaded as certificate
    // and key, and a failure throws with GLib's message.
    if (options.certificatePath.empty() && options.keyPath.empty())
        return Owned<SoupServer>(SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, nullptr)));
    GError* rawError = nullptr;
    Owned<GTlsCertificate> certificate(
        g_tls_certificate_new_from_files(options.certificatePath.c_str(), options.keyPath.c_str(), &rawError));
    Owned<GError> error(rawError);
    if (!certificate) throw std::runtime_error(std::string("cannot read the certificate: ") + error->message);
    return Owned<SoupServer>(SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "tls-certificate", certificate.get(), nullptr)));
}

// User code runs inside libsoup's and GLib's callbacks, where an exception must not unwind: it is
// told on stderr instead, and the request being answered gets 500. Whether `work` returned.
template <class Work>
bool ranToItsEnd(const char* what, Work&& work) noexcept {
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "loopback server: %s threw: %s\n", what, error.what());
    } catch (...) {
        std::fprintf(stderr, "loopback server: %s threw\n", what);
    }
    return false;
}

void answerWithServerError(SoupServerMessage* message) {
    soup_server_message_set_status(message, SOUP_STATUS_INTERNAL_SERVER_ERROR, nullptr);
    // The empty body replaces anything the handler had already set.
    soup_server_message_set_response(message, nullptr, SOUP_MEMORY_STATIC, nullptr, 0);
}

}  // namespace

LoopbackServer::LoopbackServer(Options options, Handler handler) : state_(std::make_unique<State>()) {
    state_->handler = std::move(handler);
    // HTTPS when either path is set, which matches makeServer's choice.
    const bool https = !options.certificatePath.empty() || !options.keyPath.empty();
    state_->server = makeServer(options);
    // A null path registers the handler for every request path. State's address stays fixed
    // because state_ is never reassigned.
    soup_server_add_handler(
        state_->server.get(), nullptr,
        [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer state) {
            if (!ranToItsEnd("a request's handler", [&] { static_cast<State*>(state)->handler(message, path); }))
                answerWithServerError(message);
        },
        state_.get(), nullptr);

    // Example: ipv4Only with HTTPS gives IPV4_ONLY | HTTPS, and neither option gives 0.
    const auto listenOptions = static_cast<SoupServerListenOptions>((options.ipv4Only ? SOUP_SERVER_LISTEN_IPV4_ONLY : 0) |
                                                                    (https ? SOUP_SERVER_LISTEN_HTTPS : 0));
    GError* rawError = nullptr;
    if (!soup_server_listen_local(state_->server.get(), options.port, listenOptions, &rawError)) {
        Owned<GError> error(rawError);
        const std::string what = std::string("cannot listen: ") + error->message;
        // A permission error gets its own exception type, so callers asking for a privileged port
        // can tell it apart from other failures.
        if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED)) throw PortDenied(what);
        throw std::runtime_error(what);
    }
    GSList* uris = soup_server_get_uris(state_->server.get());
    // With port 0 the real port is known only after listening, so it is read from the first URI
    // the server reports.
    state_->port = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

LoopbackServer::~LoopbackServer() {
    // std::exchange empties timers before the sources are removed. g_source_remove runs each
    // source's destroy notify, which frees its Due without running its action.
    for (guint timer : std::exchange(state_->timers, {})) g_source_remove(timer);
    // Closes the listening sockets, so no new request reaches the handler.
    soup_server_disconnect(state_->server.get());
}

std::uint16_t LoopbackServer::port() const { return state_->port; }

void LoopbackServer::after(std::chrono::milliseconds delay, std::function<void()> action) {
    schedule(delay, std::move(action), nullptr);
}

void LoopbackServer::answerLater(SoupServerMessage* message, std::chrono::milliseconds delay,
                                 std::function<void(SoupServerMessage*)> answer) {
    // Pausing stops libsoup from sending the message when the handler returns. The retained
    // reference keeps the message alive until the timer fires.
    soup_server_message_pause(message);
    schedule(
        delay,
        [message, answer = std::move(answer)] {
            if (!ranToItsEnd("a held-back answer", [&] { answer(message); })) answerWithServerError(message);
            // Unpausing sends whatever answer is now in the message, including the 500.
            soup_server_message_unpause(message);
        },
        platform::glib::retain(message));
}

void LoopbackServer::hurry() {
    // The timeouts were added to the default context, so looking them up with nullptr finds them.
    // A ready time of 0 makes each one due at once, and ids no longer found are skipped.
    for (guint timer : state_->timers)
        if (GSource* source = g_main_context_find_source_by_id(nullptr, timer)) g_source_set_ready_time(source, 0);
}

void LoopbackServer::schedule(std::chrono::milliseconds delay, std::function<void()> action,
                              Owned<SoupServerMessage> message) {
    // Holds everything one timer needs, and is owned by its GLib source: the destroy notify
    // deletes it after the timer fires or when it is removed.
    struct Due {
        LoopbackServer::State* state;
        std::function<void()> action;
        Owned<SoupServerMessage> message;
        guint timer = 0;
    };
    // Example: a delay of 300 ms becomes a 300 ms interval. The source fires only once, because
    // the callback returns G_SOURCE_REMOVE.
    auto due = std::make_unique<Due>(state_.get(), std::move(action), std::move(message));
    Due* scheduled = due.get();
    scheduled->timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) {
            auto* self = static_cast<Due*>(data);
            // Erased first, so the set holds only sources still pending while the action runs.
            self->state->timers.erase(self->timer);
            // The result is ignored here, because answerLater's action handles its own failure.
            ranToItsEnd("an action due", self->action);
            return G_SOURCE_REMOVE;
        },
        due.release(), [](gpointer data) { delete static_cast<Due*>(data); });
    state_->timers.insert(scheduled->timer);
}

void respond(SoupServerMessage* message, const char* contentType, std::string_view body) {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    // SOUP_MEMORY_COPY copies the body, so the caller's string may end right after this returns,
    // as the temporary pages built in TestServer do.
    soup_server_message_set_response(message, contentType, SOUP_MEMORY_COPY, body.data(), body.size());
}

}  // namespace support
