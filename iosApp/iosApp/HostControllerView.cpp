/*
 * Bridges the main view controller into the view tree: it is created once, and updates leave it
 * untouched.
 */
#include "iosApp/HostControllerView.h"

#include "main.ios.h"

namespace webview {

std::shared_ptr<platform::uikit::UIViewController> HostControllerView::makeUIViewController(Context&) const {
    return MainViewController();
}

void HostControllerView::updateUIViewController(platform::uikit::UIViewController&, Context&) const {}

}  // namespace webview
