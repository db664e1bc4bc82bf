#include "main.ios.h"

#include <mutex>

#include "WebViewApp.h"
#include "platform/ui/HostingViewController.h"
#include "platform/webkit/WebEngine.h"
#include "platform/webkit/gtk/WebKitGtkEngine.h"

namespace webview {
namespace {

void initialiseRuntime() {
    platform::webkit::setWebEngineFactory(platform::webkit::gtk::webKitGtkEngineFactory());
    // Where a phone would have a development certificate installed, the desktop's platform layer
    // takes it from the environment.
    platform::webkit::gtk::trustDevelopmentCertificateFromEnvironment();
}

std::once_flag runtimeInitialised;

}  // namespace

std::shared_ptr<platform::uikit::UIViewController> MainViewController() {
    std::call_once(runtimeInitialised, initialiseRuntime);
    return platform::ui::HostingViewController([] { WebViewApp(); });
}

std::string getPlatformName() { return "iOS"; }

}  // namespace webview
