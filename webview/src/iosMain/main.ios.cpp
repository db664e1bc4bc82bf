/*
 * Builds the root view controller that hosts the WebViewApp UI, and reports the platform name.
 */
#include "main.ios.h"

#include "WebViewApp.h"
#include "platform/ui/HostingViewController.h"

namespace webview {

std::shared_ptr<platform::uikit::UIViewController> MainViewController() {
    return platform::ui::HostingViewController([] { WebViewApp(); });
}

std::string getPlatformName() { return "iOS"; }

}  // namespace webview
