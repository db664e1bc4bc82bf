#include <cstdlib>
#include <string>

#include "NetworkSessions.h"
#include "platform/log/Log.h"
#include "platform/webkit/gtk/WebKitGtkEngine.h"

namespace platform::webkit::gtk {

std::vector<TrustedCertificate> developmentTrustFromEnvironment() {
    const char* pemPath = std::getenv("WEBVIEW_DEV_TRUST_CERT");
    const char* host = std::getenv("WEBVIEW_DEV_TRUST_HOST");
    if (!pemPath || !host) return {};
    const bool readable = certificateFromFile(pemPath) != nullptr;
    logging::log().w([&] {
        return readable ? std::string("Development only: trusting the certificate in ") + pemPath + " for " + host
                        : std::string("Development only: no certificate in ") + pemPath + ", nothing trusted for " + host;
    });
    if (!readable) return {};
    return {{pemPath, host}};
}

}  // namespace platform::webkit::gtk
