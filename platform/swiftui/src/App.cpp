#include "platform/swiftui/App.h"

#include <gtk/gtk.h>

#include <exception>
#include <memory>
#include <vector>

#include "SceneWindow.h"
#include "platform/glib/Owned.h"
#include "platform/webkit/WebEngine.h"
#include "platform/webkit/gtk/WebKitGtkEngine.h"

namespace platform::swiftui {
namespace {

struct RunningApp {
    const App& app;
    std::vector<std::unique_ptr<SceneWindow>> windows;
    // A scene that cannot open ends the application; the failure is rethrown outside GLib.
    std::exception_ptr failure;
};

// What the phone's system gives every app: its web engine and, on a development machine, the trust in a
// development certificate installed on it, which the desktop takes from the environment.
void startSystem() {
    webkit::setSystemWebEngineFactory(
        webkit::gtk::webKitGtkEngineFactory({.trustedCertificates = webkit::gtk::developmentTrustFromEnvironment()}));
}

}  // namespace

void runApp(const App& app) {
    startSystem();
    // No identifier: every launch is an instance of its own, as an app process is.
    auto application = glib::adopt(gtk_application_new(nullptr, G_APPLICATION_DEFAULT_FLAGS));
    RunningApp running{app, {}, {}};
    g_signal_connect(application.get(), "activate", G_CALLBACK(+[](GtkApplication* application, RunningApp* running) {
                         try {
                             running->windows.push_back(std::make_unique<SceneWindow>(application, running->app.body()));
                         } catch (...) {
                             running->failure = std::current_exception();
                             g_application_quit(G_APPLICATION(application));
                         }
                     }),
                     &running);
    // The app reads no command line.
    g_application_run(G_APPLICATION(application.get()), 0, nullptr);
    running.windows.clear();
    // The closed windows' tasks end on later turns of the loop, and only then let go of the views
    // they hold: every view is released, and its web engine's work ended, before the app ends.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (running.failure) std::rethrow_exception(running.failure);
}

}  // namespace platform::swiftui
