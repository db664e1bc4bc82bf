/*
 * Runs an HTTP or HTTPS loopback server for engine tests. It answers a fixed set of paths, each
 * built to produce one behaviour: plain pages, slow answers, redirects, authentication, downloads,
 * truncated or stalled bodies, and dropped connections. Each request is first recorded in
 * State::requests, so tests can later inspect its method, path, lowercased headers, user agent and
 * body. The server, the recorded requests, any certificate folder and the connections it has taken
 * over all live in State. support::LoopbackServer calls State::handle for each request.
 */
#include "platform/webkit/testserver/TestServer.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <libsoup/soup.h>

#include "platform/glib/Owned.h"
#include "support/Certificate.h"
#include "support/LoopbackServer.h"

namespace platform::webkit::testserver {

namespace {

// Passes the length explicitly, so the view need not end in a null. The result is copied into a
// std::string before the GLib string is freed.
std::string escapeHtml(std::string_view text) {
    glib::Owned<char> escaped(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
    return escaped.get();
}

// Only the title is escaped here; callers escape any text they put into body themselves.
std::string pageTitled(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><title>" + escapeHtml(title) + "</title></head><body>" + body +
           "</body></html>";
}

void respondWithHtml(SoupServerMessage* message, const std::string& html) {
    support::respond(message, "text/html; charset=utf-8", html);
}

// Header names are lowercased, so lookups such as "user-agent" match however the client wrote
// them. A name sent twice keeps only its last value.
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
    // Flattening joins the body's chunks into one buffer, which is then copied byte for byte into
    // the record.
    auto bytes = glib::adopt(soup_message_body_flatten(body));
    gsize size = 0;
    auto data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes.get(), &size));
    request.body.assign(data, data + size);
    return request;
}

// rfind from position 0 can only match at the start, so this is a prefix test. Example:
// "/slow/250" with prefix "/slow/" gives "250", while "/other" gives no value.
std::optional<std::string> suffixAfter(const std::string& path, std::string_view prefix) {
    if (path.rfind(prefix, 0) != 0) return std::nullopt;
    return path.substr(prefix.size());
}

}  // namespace

struct TestServer::State {
    Scheme scheme;
    std::optional<support::TemporaryFolder> certificateFolder;
    std::string certificatePath;
    std::vector<ReceivedRequest> requests;
    // Connections taken over from the server, kept until the server ends.
    std::vector<glib::Owned<GIOStream>> takenOver;
    // Last, so it ends first, while what its answers use is still there.
    std::unique_ptr<support::LoopbackServer> server;

    void handle(SoupServerMessage* message, const std::string& path);
    // Takes the connection over from the server: a complete head promising more body than is sent,
    // so the page commits; then the transfer breaks, or stalls for as long as the server lives.
    void sendPart(SoupServerMessage* message, bool thenDrop);
};

// Records the request, then picks the answer by path, and the first matching branch wins. That is
// why "/page/Saving" is checked before the "/page/" prefix that also covers it. Unknown paths get
// 404.
void TestServer::State::handle(SoupServerMessage* message, const std::string& path) {
    requests.push_back(recordOf(message));
    // This reference into requests stays valid for the rest of the call, because nothing else is
    // added before it returns.
    const ReceivedRequest& request = requests.back();
    // Each engine test's view has a session of its own, whose connections close with it; libsoup keeps
    // its end of an idle connection open after the client has gone, so none is kept for another request.
    soup_message_headers_replace(soup_server_message_get_response_headers(message), "Connection", "close");

    if (path == "/page/Saving") {
        respondWithHtml(message, pageTitled("Saving", "<a id='save' href='/attachment' download='saved.txt'>save</a>"));
    } else if (auto title = suffixAfter(path, "/page/")) {
        respondWithHtml(message, pageTitled(*title, "<a id='next' href='/page/" + escapeHtml(*title) +
                                                       "-next'>next</a>"));
    } else if (auto delay = suffixAfter(path, "/slow/")) {
        // The delay is the decimal number after "/slow/": "/slow/250" answers after 250 ms, and
        // text that is not a number reads as 0.
        server->answerLater(message, std::chrono::milliseconds(g_ascii_strtoull(delay->c_str(), nullptr, 10)),
                            [](SoupServerMessage* later) { respondWithHtml(later, pageTitled("Slow", "slow")); });
    } else if (path == "/truncated" || path == "/stalled") {
        sendPart(message, path == "/truncated");
    } else if (path == "/endless") {
        // The request a script waits for keeps its web process from anything else, so by the time
        // the server has it, the process is taken for good.
        respondWithHtml(message, pageTitled("Endless", "<script>addEventListener('load', () => setTimeout(() => {"
                                                        " const hanging = new XMLHttpRequest();"
                                                        " hanging.open('GET', '/hanging', false); hanging.send();"
                                                        " while (true) {} }))</script>"));
    } else if (path == "/dropped") {
        // Takes the connection from libsoup and closes it at once, so the client gets no response
        // at all.
        glib::Owned<GIOStream> stream(soup_server_message_steal_connection(message));
        g_io_stream_close(stream.get(), nullptr, nullptr);
    } else if (path == "/loop") {
        // Redirects to itself, so a client that follows redirects never reaches a final answer.
        soup_server_message_set_redirect(message, SOUP_STATUS_FOUND, "/loop");
    } else if (auto target = suffixAfter(path, "/redirect")) {
        // Everything after "/redirect" is the target: "/redirect/page/A" sends the client to
        // "/page/A".
        soup_server_message_set_redirect(message, SOUP_STATUS_FOUND, target->c_str());
    } else if (path == "/unauthorized") {
        soup_message_headers_append(soup_server_message_get_response_headers(message), "WWW-Authenticate",
                                    "Basic realm=\"test\"");
        respondWithHtml(message, pageTitled("Unauthorized", "no entry"));
        // Set after respondWithHtml, which sets 200, so the page goes out with 401 instead.
        soup_server_message_set_status(message, SOUP_STATUS_UNAUTHORIZED, nullptr);
    } else if (path == "/attachment" || path == "/unshowable") {
        // What a browser would save rather than show: a file sent as an attachment, or a type no page is.
        auto* headers = soup_server_message_get_response_headers(message);
        if (path == "/attachment")
            soup_message_headers_append(headers, "Content-Disposition", "attachment; filename=\"sent.txt\"");
        const char* type = path == "/attachment" ? "text/plain" : "application/x-unshowable";
        soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
        // 9 is the length of "file body"; the text is static, so libsoup needs no copy of it.
        soup_server_message_set_response(message, type, SOUP_MEMORY_STATIC, "file body", 9);
    } else if (path == "/echo") {
        std::string text(request.body.begin(), request.body.end());
        // The cookie names the request's method, for example "echoed=POST; Path=/", so a test can
        // tell which request set it.
        const std::string cookie = "echoed=" + request.method + "; Path=/";
        soup_message_headers_append(soup_server_message_get_response_headers(message), "Set-Cookie", cookie.c_str());
        respondWithHtml(message, pageTitled("Echo", "<pre id='method'>" + escapeHtml(request.method) +
                                                        "</pre><pre id='agent'>" + escapeHtml(request.userAgent) +
                                                        "</pre><pre id='body'>" + escapeHtml(text) + "</pre>"));
    } else {
        soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    }
}

void TestServer::State::sendPart(SoupServerMessage* message, bool thenDrop) {
    glib::Owned<GIOStream> stream(soup_server_message_steal_connection(message));
    const std::string head = pageTitled("Partial", "<p>partial");
    // Sends the head, the start of the page and 4096 spaces, about 4 KB in all, against a declared
    // Content-Length of 100000, so the body never completes.
    const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n" + head +
                                 std::string(4096, ' ');
    GOutputStream* output = g_io_stream_get_output_stream(stream.get());
    g_output_stream_write_all(output, response.data(), response.size(), nullptr, nullptr, nullptr);
    // Flushed so the partial page reaches the client now, while the connection stays open.
    g_output_stream_flush(output, nullptr, nullptr);
    // The raw pointer stays valid when the vector grows, because moving an Owned does not move the
    // stream it points to. With thenDrop, the connection is closed 300 ms later, in the middle of
    // the body. Otherwise it stays open until the server ends.
    GIOStream* taken = takenOver.emplace_back(std::move(stream)).get();
    if (thenDrop) server->after(std::chrono::milliseconds(300), [taken] { g_io_stream_close(taken, nullptr, nullptr); });
}

TestServer::TestServer(Scheme scheme) : state_(std::make_unique<State>()) {
    state_->scheme = scheme;
    // Port 0 with IPv4 only, so the server takes any free port on 127.0.0.1.
    support::LoopbackServer::Options options{.port = 0, .ipv4Only = true, .certificatePath = {}, .keyPath = {}};
    if (scheme == Scheme::Https) {
        // The folder is kept in State for the server's whole life, and the certificate path is
        // saved for certificatePath().
        const auto& folder = state_->certificateFolder.emplace("webview-cert");
        const auto files = support::makeSelfSignedCertificate(folder.path());
        state_->certificatePath = options.certificatePath = files.certificate.string();
        options.keyPath = files.key.string();
    }
    // The handler captures State's raw address, which stays fixed for as long as state_ holds it.
    state_->server = std::make_unique<support::LoopbackServer>(
        options, [state = state_.get()](SoupServerMessage* message, const std::string& path) { state->handle(message, path); });
}

TestServer::~TestServer() = default;

std::uint16_t TestServer::port() const { return state_->server->port(); }

// host is a parameter, so a test can use a name such as localhost, which the HTTPS certificate
// also covers.
std::string TestServer::url(const std::string& path, const std::string& host) const {
    return std::string(state_->scheme == Scheme::Https ? "https" : "http") + "://" + host + ":" +
           std::to_string(port()) + path;
}

const std::string& TestServer::certificatePath() const { return state_->certificatePath; }

const std::vector<ReceivedRequest>& TestServer::requests() const { return state_->requests; }

// Searches from the newest request backwards, so the latest request for the path wins. Throws
// std::out_of_range when none was recorded, for example after clearRequests. The reference lasts
// only until the next request is recorded or the list is cleared.
const ReceivedRequest& TestServer::lastRequestFor(const std::string& path) const {
    auto found = std::find_if(state_->requests.rbegin(), state_->requests.rend(),
                              [&](const ReceivedRequest& request) { return request.path == path; });
    if (found == state_->requests.rend()) throw std::out_of_range("no request for " + path);
    return *found;
}

void TestServer::clearRequests() { state_->requests.clear(); }

}  // namespace platform::webkit::testserver
