// One page load through the web view and its WebKitGTK engine against the same load made directly
// on a WebKitGTK view, alternating in one process so both see the same machine state. Prints the
// median of each and their ratio (the web view's cost over WebKit's own; the aim is at most 1.02),
// and the median of each round's own ratio, which is steadier against drift over the run.
//   webkit_load_bench [rounds]   (needs a display: run under xvfb-run -a)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "platform/foundation/Foundation.h"
#include "platform/webkit/WebKit.h"
#include "platform/glib/Owned.h"
#include "platform/webkit/gtk/WebKitGtkEngine.h"
#include "platform/webkit/testserver/TestServer.h"
#include "harness/BenchmarkProgram.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

// Counts every ended navigation, whether finished or failed, so a failing load still ends the wait
// in the timed lambda.
class FinishCounter : public foundation::NSObject, public webkit::WKNavigationDelegate {
public:
    int ended = 0;
    void webViewDidFinishNavigation(webkit::WKWebView&, const std::shared_ptr<webkit::WKNavigation>&) override { ++ended; }
    void webViewDidFailProvisionalNavigation(webkit::WKWebView&, const std::shared_ptr<webkit::WKNavigation>&,
                                             const std::shared_ptr<foundation::NSError>&) override { ++ended; }
    void webViewDidFailNavigation(webkit::WKWebView&, const std::shared_ptr<webkit::WKNavigation>&,
                                  const std::shared_ptr<foundation::NSError>&) override { ++ended; }
};

// Uses blocking iterations (TRUE), so the wait sleeps in poll until the engine delivers an event.
void spinUntil(const std::function<bool()>& done) {
    while (!done()) g_main_context_iteration(nullptr, TRUE);
}

// Takes a copy and sorts it. An even count averages the two middle values, so {3,1,4,2} gives
// (2+3)/2 = 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    harness::startBenchmarkProgram();
    // The warm-up rounds run before the measured ones and are discarded. With the default of 200
    // rounds, each side loads 205 times.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const int warmUp = 5;
    gtk_init();
    webkit::testserver::TestServer server;

    // The factory is set before the WKWebView is created so that view is built on the WebKitGTK
    // engine. Both views then run on ephemeral sessions and keep no stored data between loads.
    webkit::setWebEngineFactory(webkit::gtk::webKitGtkEngineFactory({.ephemeralSessions = true}));
    auto webView = webkit::WKWebView::initWithFrame(uikit::CGRectZero, webkit::WKWebViewConfiguration::init());
    auto counter = std::make_shared<FinishCounter>();
    webView->setNavigationDelegate(counter);
    // Observing these key paths makes their change notifications part of each load timed through
    // the web view. The same five are removed at the end.
    for (const char* keyPath : {"estimatedProgress", "title", "URL", "canGoBack", "canGoForward"})
        webView->addObserver(counter, keyPath, foundation::NSKeyValueObservingOptionNew, nullptr);

    auto session = glib::adopt(webkit_network_session_new_ephemeral());
    auto direct = glib::retain(
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session.get(), nullptr)));
    int directFinished = 0;
    // The unary plus turns the captureless lambda into a plain function pointer for G_CALLBACK.
    // Its data argument points at directFinished, which only finished loads increment.
    g_signal_connect(direct.get(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer count) {
                         if (event == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(count);
                     }),
                     &directFinished);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    // The homogeneous box plus hexpand on both views gives each half of the 1000-pixel width, so
    // both paint the same area.
    gtk_box_set_homogeneous(GTK_BOX(box), TRUE);
    gtk_widget_set_hexpand(webView->widget(), TRUE);
    gtk_widget_set_hexpand(GTK_WIDGET(direct.get()), TRUE);
    gtk_box_append(GTK_BOX(box), webView->widget());
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(direct.get()));
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 1000, 600);
    gtk_window_set_child(window, box);
    gtk_window_present(window);

    std::vector<double> throughView;
    std::vector<double> directly;
    std::vector<double> pairRatios;
    for (int round = 0; round < warmUp + rounds; ++round) {
        // Each round gets its own path, such as /page/Round7, so neither view reloads the URL it
        // showed last.
        const auto url = server.url("/page/Round" + std::to_string(round));

        auto timeThroughView = [&] {
            auto start = Clock::now();
            // Waits for the counter to pass its value from before the load rather than a fixed
            // count, because the counter keeps growing across rounds.
            int before = counter->ended;
            webView->loadRequest(foundation::NSURLRequest::initWithURL(foundation::NSURL::URLWithString(url)));
            spinUntil([&] { return counter->ended > before; });
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        };
        auto timeDirectly = [&] {
            auto start = Clock::now();
            int before = directFinished;
            webkit_web_view_load_uri(direct.get(), url.c_str());
            spinUntil([&] { return directFinished > before; });
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        };
        // Who goes first alternates too: the second load shares the machine with the first one's painting.
        double viewMs = 0;
        double directMs = 0;
        // Odd rounds time the web view first and even rounds the direct view first, so round 0
        // starts with the direct load.
        if (round % 2) {
            viewMs = timeThroughView();
            directMs = timeDirectly();
        } else {
            directMs = timeDirectly();
            viewMs = timeThroughView();
        }
        // Drops the first five rounds. Each kept round also records its own ratio, for example
        // 10.2 ms over 10.0 ms gives 1.02.
        if (round >= warmUp) {
            throughView.push_back(viewMs);
            directly.push_back(directMs);
            pairRatios.push_back(viewMs / directMs);
        }
    }

    const double viewMedian = median(throughView);
    const double directMedian = median(directly);
    std::printf("page load, %d rounds: web view median %.3f ms, WebKitGTK directly median %.3f ms, ratio %.3f "
                "(median of the rounds' own ratios %.3f)\n",
                rounds, viewMedian, directMedian, viewMedian / directMedian, median(pairRatios));
    // Unregisters the five key paths observed at the start, before the window and its views are
    // destroyed.
    for (const char* keyPath : {"estimatedProgress", "title", "URL", "canGoBack", "canGoForward"})
        webView->removeObserver(counter, keyPath);
    gtk_window_destroy(window);
    return 0;
}
