// A local stand-in for the service: serves a small mobile site over HTTPS on loopback, so the app can
// be tried and tested without the real service. The home page waits for one deliberately slow image,
// so the progress bar can be seen; its pages link to each other, so back and forward can be tried.
// Benchmarks set the image's delay to 0, so the load's own cost is what they measure. On SIGUSR1 it
// holds nothing back any more and sends what it holds at once: a test holds the page loading until it
// has seen it, however slow the machine.
//
//   demo_service --cert CERT.pem --key KEY.pem [--port 443] [--log FILE] [--slow-ms 2500]
//
// Each request is written to the log (standard output by default) as one line:
//   <method> <path> | <header name>: <value> | ...
#include <glib-unix.h>
#include <libsoup/soup.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "support/LoopbackServer.h"

namespace {

std::chrono::milliseconds slowImageDelay{2500};

const char* const kStyle =
    "<style>body{margin:0;font-family:sans-serif;background:#f4f1ea;color:#222}"
    "header{background:#1b4d3e;color:#fff;padding:16px}main{padding:16px}"
    "a{display:block;padding:12px 0;color:#1b4d3e;font-size:18px}</style>";

std::string page(const std::string& title, const std::string& body) {
    return "<!doctype html><html><head><meta charset='utf-8'><meta name='viewport' "
           "content='width=device-width, initial-scale=1'><title>" +
           title + "</title>" + kStyle + "</head><body><header><h1>" + title + "</h1></header><main>" + body +
           "</main></body></html>";
}

std::string pageFor(const std::string& path) {
    if (path == "/page/application-mobile")
        return page("Vantorelle",
                    "<p>Welcome to the mobile service.</p><img src='/slow/banner.svg' width='300' height='80' alt=''>"
                    "<a id='news' href='/page/news'>News</a><a id='about' href='/page/about'>About</a>");
    if (path == "/page/news")
        return page("News", "<p>Nothing new today.</p><a id='about' href='/page/about'>About</a>"
                            "<a id='home' href='/page/application-mobile'>Home</a>");
    if (path == "/page/about")
        return page("About", "<p>A local demo of the service.</p><a id='home' href='/page/application-mobile'>Home</a>");
    return {};
}

const char* const kBanner =
    "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='80'><rect width='300' height='80' fill='#c9a227'/>"
    "<text x='150' y='50' font-size='28' text-anchor='middle' fill='#1b4d3e'>Vantorelle</text></svg>";

FILE* requestLog = stdout;

void logRequest(SoupServerMessage* message, const char* path) {
    std::string line = std::string(soup_server_message_get_method(message)) + " " + path;
    SoupMessageHeadersIter iter;
    const char* name;
    const char* value;
    soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(message));
    while (soup_message_headers_iter_next(&iter, &name, &value)) line += std::string(" | ") + name + ": " + value;
    std::fprintf(requestLog, "%s\n", line.c_str());
    std::fflush(requestLog);
}

void handle(support::LoopbackServer& server, SoupServerMessage* message, const std::string& path) {
    logRequest(message, path.c_str());
    if (path == "/slow/banner.svg") {
        server.answerLater(message, slowImageDelay,
                           [](SoupServerMessage* late) { support::respond(late, "image/svg+xml", kBanner); });
        return;
    }
    const std::string html = pageFor(path);
    if (html.empty()) {
        soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
        return;
    }
    support::respond(message, "text/html; charset=utf-8", html);
}

int fail(const std::string& what) {
    std::fprintf(stderr, "demo_service: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string cert, key, logPath;
    std::uint16_t port = 443;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--cert") cert = argv[i + 1];
        else if (option == "--key") key = argv[i + 1];
        else if (option == "--port") port = static_cast<std::uint16_t>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (option == "--log") logPath = argv[i + 1];
        else if (option == "--slow-ms")
            slowImageDelay = std::chrono::milliseconds(std::strtoul(argv[i + 1], nullptr, 10));
    }
    if (cert.empty() || key.empty()) {
        std::fprintf(stderr,
                     "usage: demo_service --cert CERT.pem --key KEY.pem [--port N] [--log FILE] [--slow-ms N]\n");
        return 2;
    }
    if (!logPath.empty()) {
        requestLog = std::fopen(logPath.c_str(), "a");
        if (!requestLog) return fail("cannot open the log");
    }

    std::unique_ptr<support::LoopbackServer> server;
    try {
        server = std::make_unique<support::LoopbackServer>(
            support::LoopbackServer::Options{.port = port, .ipv4Only = false, .certificatePath = cert, .keyPath = key},
            [&server](SoupServerMessage* message, const std::string& path) { handle(*server, message, path); });
    } catch (const support::PortDenied& denied) {
        fail(denied.what());
        return 3;
    } catch (const std::exception& failure) {
        return fail(failure.what());
    }
    g_unix_signal_add(SIGUSR1, [](gpointer held) -> gboolean {
        slowImageDelay = std::chrono::milliseconds(0);
        static_cast<support::LoopbackServer*>(held)->hurry();
        return G_SOURCE_CONTINUE;
    }, server.get());
    std::fprintf(stderr, "demo_service: serving https://localhost:%u/page/application-mobile\n", unsigned{port});
    // Serves until the process is stopped.
    g_main_loop_run(g_main_loop_new(nullptr, FALSE));
    return 0;
}
