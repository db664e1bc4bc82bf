#pragma once
// The app entry. The process entry hands over with appMain<MyApp>(), which runs the app as a GTK
// application on the calling (main) thread.
#include <concepts>

#include "platform/swiftui/Scene.h"

namespace platform::swiftui {

class App {
public:
    virtual ~App() = default;
    virtual Scene body() const = 0;
};

// Starts the system's services the app relies on (the web engine of its web views, the development
// certificate the environment names), opens the app's scene when the application activates and
// returns only when the application ends: its last window has closed, or it was told to quit.
void runApp(const App& app);

template <std::derived_from<App> A>
void appMain() {
    const A app;
    runApp(app);
}

}  // namespace platform::swiftui
