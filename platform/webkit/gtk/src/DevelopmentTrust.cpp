#include <cstdlib>
#include <string>

#include "platform/log/Log.h"
#include "platform/webkit/gtk/WebKitGtkEngine.h"

namespace platform::webkit::gtk {

void trustDevelopmentCertificateFromEnvironment() {
    const char* pemPath = std::getenv("WEBVIEW_DEV_TRUST_CERT");
    const char* host = std::getenv("WEBVIEW_DEV_TRUST_HOST");
    if (!pemPath || !host) return;
    const bool trusted = trustCertificateForHost(pemPath, host);
    logging::log().w([&] {
        return trusted ? std::string("Development only: trusting the certificate in ") + pemPath + " for " + host
                       : std::string("Development only: no certificate in ") + pemPath + ", nothing trusted for " + host;
    });
}

}  // namespace platform::webkit::gtk
