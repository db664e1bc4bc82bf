/*
 * Declares the app's only scene: a window group whose windows show ContentView.
 */
#include "iosApp/iOSApp.h"

#include "iosApp/ContentView.h"

namespace webview {

platform::swiftui::Scene iOSApp::body() const {
    return platform::swiftui::WindowGroup([] { return ContentView(); });
}

}  // namespace webview
