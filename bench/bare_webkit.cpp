// The yardstick for the app's start-up: the least a GTK 4 program needs to show the same page the app
// shows, written straight against WebKitGTK. One 390 × 844 window whose web view is made with it,
// the app's user agent, the development certificate trusted for its host, and one load.
//
//   bare_webkit URL [CERT.pem HOST]
//
// Prints "committed" and "finished" on standard output when the first load reaches those phases.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>

#include "platform/glib/Owned.h"

namespace {

constexpr const char* kUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 11_1) AppleWebKit/625.20 (KHTML, like Gecko) Version/14.3.43 Safari/625.20";

struct Options {
    const char* url = nullptr;
    const char* certificatePath = nullptr;
    const char* host = nullptr;
};

void trustCertificate(const Options& options) {
    if (!options.certificatePath) return;
    GError* rawError = nullptr;
    auto certificate = platform::glib::adopt(g_tls_certificate_new_from_file(options.certificatePath, &rawError));
    if (!certificate) {
        std::fprintf(stderr, "bare_webkit: %s\n", platform::glib::adopt(rawError)->message);
        return;
    }
    webkit_network_session_allow_tls_certificate_for_host(webkit_network_session_get_default(), certificate.get(),
                                                          options.host);
}

void reportPhase(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    static bool committed = false;
    static bool finished = false;
    if (event == WEBKIT_LOAD_COMMITTED && !committed) {
        committed = true;
        std::puts("committed");
    } else if (event == WEBKIT_LOAD_FINISHED && !finished) {
        finished = true;
        std::puts("finished");
    }
    std::fflush(stdout);
}

void activate(GtkApplication* application, gpointer data) {
    const auto& options = *static_cast<const Options*>(data);
    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_default_size(GTK_WINDOW(window), 390, 844);

    trustCertificate(options);
    GtkWidget* view = webkit_web_view_new();
    webkit_settings_set_user_agent(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), kUserAgent);
    g_signal_connect(view, "load-changed", G_CALLBACK(reportPhase), nullptr);
    gtk_window_set_child(GTK_WINDOW(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), options.url);
    gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: bare_webkit URL [CERT.pem HOST]\n");
        return 2;
    }
    Options options{argv[1], argc == 4 ? argv[2] : nullptr, argc == 4 ? argv[3] : nullptr};
    auto application = platform::glib::adopt(gtk_application_new(nullptr, G_APPLICATION_DEFAULT_FLAGS));
    g_signal_connect(application.get(), "activate", G_CALLBACK(activate), &options);
    return g_application_run(G_APPLICATION(application.get()), 0, nullptr);
}
