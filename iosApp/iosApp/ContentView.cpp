/*
 * Builds the window's content: the host controller view, allowed to extend under the keyboard on
 * every edge while still respecting the other safe-area regions.
 */
#include "iosApp/ContentView.h"

#include "iosApp/HostControllerView.h"
#include "platform/swiftui/SafeArea.h"

namespace webview {

platform::swiftui::AnyView ContentView::body() const {
    using platform::swiftui::Edge;
    using platform::swiftui::SafeAreaRegions;
    return platform::swiftui::anyView(HostControllerView() |
                                      platform::swiftui::ignoresSafeArea(SafeAreaRegions::keyboard, Edge::Set::all));
}

}  // namespace webview
