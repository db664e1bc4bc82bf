#include "main.ios.h"

#include <cstdlib>
#include <mutex>

#include "WebViewApp.h"
#include "platform/log/Log.h"
#include "platform/ui/ComposeUIViewController.h"
#include "platform/webkit/WebEngine.h"
#include "platform/webkit/gtk/WebKitGtkEngine.h"

namespace webview {
namespace {

// On the phone a local demo service's certificate would be installed on the device; here the
// developer names it in the environment. Development only.
void trustDevelopmentCertificate() {
    const char* pemPath = std::getenv("WEBVIEW_DEV_TRUST_CERT");
    const char* host = std::getenv("WEBVIEW_DEV_TRUST_HOST");
    if (!pemPath || !host) return;
    const bool trusted = platform::webkit::gtk::trustCertificateForHost(pemPath, host);
    platform::logging::log().w([&] {
        return trusted ? std::string("Development only: trusting the certificate in ") + pemPath + " for " + host
                       : std::string("Development only: no certificate in ") + pemPath + ", nothing trusted for " + host;
    });
}

void initialiseRuntime() {
    platform::webkit::setWebEngineFactory(platform::webkit::gtk::webKitGtkEngineFactory());
    trustDevelopmentCertificate();
}

std::once_flag runtimeInitialised;

}  // namespace

std::shared_ptr<platform::uikit::UIViewController> MainViewController() {
    std::call_once(runtimeInitialised, initialiseRuntime);
    return platform::ui::ComposeUIViewController([] { WebViewApp(); });
}

std::string getPlatformName() { return "iOS"; }

}  // namespace webview
