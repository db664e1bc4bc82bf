#include "platform/webkit/testserver/TestServer.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <libsoup/soup.h>

#include "SelfSignedCertificate.h"
#include "platform/glib/Owned.h"

namespace platform::webkit::testserver {


namespace {

std::string escapeHtml(std::string_view text) {
    glib::Owned<char> escaped(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
    return escaped.get();
}

std::string pageTitled(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><title>" + escapeHtml(title) + "</title></head><body>" + body +
           "</body></html>";
}

void respondWithHtml(SoupServerMessage* message, const std::string& html) {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY, html.data(),
                                     html.size());
}

ReceivedRequest recordOf(SoupServerMessage* message) {
    ReceivedRequest request;
    request.method = soup_server_message_get_method(message);
    request.path = g_uri_get_path(soup_server_message_get_uri(message));
    SoupMessageHeadersIter iterator;
    soup_message_headers_iter_init(&iterator, soup_server_message_get_request_headers(message));
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iterator, &name, &value)) {
        glib::Owned<char> lower(g_ascii_strdown(name, -1));
        request.headers[lower.get()] = value;
    }
    if (auto found = request.headers.find("user-agent"); found != request.headers.end())
        request.userAgent = found->second;
    SoupMessageBody* body = soup_server_message_get_request_body(message);
    auto bytes = glib::adopt(soup_message_body_flatten(body));
    gsize size = 0;
    auto data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes.get(), &size));
    request.body.assign(data, data + size);
    return request;
}

std::optional<std::string> suffixAfter(const std::string& path, std::string_view prefix) {
    if (path.rfind(prefix, 0) != 0) return std::nullopt;
    return path.substr(prefix.size());
}

}  // namespace

struct TestServer::State {
    Scheme scheme;
    std::unique_ptr<SelfSignedCertificate> certificate;
    std::string certificatePath;
    glib::Owned<SoupServer> server;
    std::uint16_t port = 0;
    std::vector<ReceivedRequest> requests;
    // Timers of delayed answers; removed with the server so none fires into a dead one.
    std::set<guint> timers;

    void handle(SoupServerMessage* message, const std::string& path);
    void answerLater(SoupServerMessage* message, guint delayMs, std::function<void(SoupServerMessage*)> answer);
    void sendTruncated(SoupServerMessage* message);
};

void TestServer::State::handle(SoupServerMessage* message, const std::string& path) {
    requests.push_back(recordOf(message));
    const ReceivedRequest& request = requests.back();

    if (auto title = suffixAfter(path, "/page/")) {
        respondWithHtml(message, pageTitled(*title, "<a id='next' href='/page/" + escapeHtml(*title) +
                                                       "-next'>next</a>"));
    } else if (auto delay = suffixAfter(path, "/slow/")) {
        soup_server_message_pause(message);
        answerLater(message, static_cast<guint>(g_ascii_strtoull(delay->c_str(), nullptr, 10)),
                    [](SoupServerMessage* later) { respondWithHtml(later, pageTitled("Slow", "slow")); });
    } else if (path == "/truncated") {
        sendTruncated(message);
    } else if (path == "/dropped") {
        glib::Owned<GIOStream> stream(soup_server_message_steal_connection(message));
        g_io_stream_close(stream.get(), nullptr, nullptr);
    } else if (auto target = suffixAfter(path, "/redirect")) {
        soup_server_message_set_redirect(message, SOUP_STATUS_FOUND, target->c_str());
    } else if (path == "/echo") {
        std::string text(request.body.begin(), request.body.end());
        const std::string cookie = "echoed=" + request.method + "; Path=/";
        soup_message_headers_append(soup_server_message_get_response_headers(message), "Set-Cookie", cookie.c_str());
        respondWithHtml(message, pageTitled("Echo", "<pre id='method'>" + escapeHtml(request.method) +
                                                        "</pre><pre id='agent'>" + escapeHtml(request.userAgent) +
                                                        "</pre><pre id='body'>" + escapeHtml(text) + "</pre>"));
    } else {
        soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    }
}

void TestServer::State::answerLater(SoupServerMessage* message, guint delayMs,
                                    std::function<void(SoupServerMessage*)> answer) {
    struct Pending {
        State* state;
        glib::Owned<SoupServerMessage> message;
        std::function<void(SoupServerMessage*)> answer;
        guint timer = 0;
    };
    auto pending = new Pending{this, glib::retain(message), std::move(answer)};
    pending->timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, delayMs,
        [](gpointer data) {
            auto* self = static_cast<Pending*>(data);
            self->state->timers.erase(self->timer);
            self->answer(self->message.get());
            soup_server_message_unpause(self->message.get());
            return G_SOURCE_REMOVE;
        },
        pending, [](gpointer data) { delete static_cast<Pending*>(data); });
    timers.insert(pending->timer);
}

// Takes the connection over from the server: a complete head promising more body than is sent, so the
// page commits and then the transfer breaks.
void TestServer::State::sendTruncated(SoupServerMessage* message) {
    glib::Owned<GIOStream> stream(soup_server_message_steal_connection(message));
    const std::string head = pageTitled("Partial", "<p>partial");
    const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n" + head +
                                 std::string(4096, ' ');
    GOutputStream* output = g_io_stream_get_output_stream(stream.get());
    g_output_stream_write_all(output, response.data(), response.size(), nullptr, nullptr, nullptr);
    g_output_stream_flush(output, nullptr, nullptr);
    struct Dropping {
        State* state;
        glib::Owned<GIOStream> stream;
        guint timer = 0;
    };
    auto dropping = new Dropping{this, std::move(stream)};
    dropping->timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, 300,
        [](gpointer data) {
            auto* self = static_cast<Dropping*>(data);
            self->state->timers.erase(self->timer);
            g_io_stream_close(self->stream.get(), nullptr, nullptr);
            return G_SOURCE_REMOVE;
        },
        dropping, [](gpointer data) { delete static_cast<Dropping*>(data); });
    timers.insert(dropping->timer);
}

TestServer::TestServer(Scheme scheme) : state_(std::make_unique<State>()) {
    state_->scheme = scheme;
    if (scheme == Scheme::Https) {
        state_->certificate = std::make_unique<SelfSignedCertificate>();
        state_->certificatePath = state_->certificate->certificatePath();
        state_->server.reset(SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "tls-certificate",
                                                      state_->certificate->certificate(), nullptr)));
    } else {
        state_->server.reset(SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, nullptr)));
    }
    soup_server_add_handler(
        state_->server.get(), nullptr,
        [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
            static_cast<State*>(data)->handle(message, path);
        },
        state_.get(), nullptr);

    auto options = static_cast<SoupServerListenOptions>(
        SOUP_SERVER_LISTEN_IPV4_ONLY | (scheme == Scheme::Https ? SOUP_SERVER_LISTEN_HTTPS : 0));
    GError* rawError = nullptr;
    if (!soup_server_listen_local(state_->server.get(), 0, options, &rawError)) {
        glib::Owned<GError> error(rawError);
        throw std::runtime_error(std::string("cannot listen: ") + error->message);
    }
    GSList* uris = soup_server_get_uris(state_->server.get());
    state_->port = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

TestServer::~TestServer() {
    for (guint timer : std::exchange(state_->timers, {})) g_source_remove(timer);
    soup_server_disconnect(state_->server.get());
}

std::uint16_t TestServer::port() const { return state_->port; }

std::string TestServer::url(const std::string& path, const std::string& host) const {
    return std::string(state_->scheme == Scheme::Https ? "https" : "http") + "://" + host + ":" +
           std::to_string(state_->port) + path;
}

const std::string& TestServer::certificatePath() const { return state_->certificatePath; }

const std::vector<ReceivedRequest>& TestServer::requests() const { return state_->requests; }

const ReceivedRequest& TestServer::lastRequestFor(const std::string& path) const {
    auto found = std::find_if(state_->requests.rbegin(), state_->requests.rend(),
                              [&](const ReceivedRequest& request) { return request.path == path; });
    if (found == state_->requests.rend()) throw std::out_of_range("no request for " + path);
    return *found;
}

void TestServer::clearRequests() { state_->requests.clear(); }

}  // namespace platform::webkit::testserver
