/*
 * Builds the development trust list from two environment variables, and both must be set. The PEM
 * file is read once and either outcome is logged at Warn. Only the no-certificate failure is
 * caught, and it yields an empty list.
 */
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/log/Log.h"
#include "platform/webkit/gtk/WebKitGtkEngine.h"

namespace platform::webkit::gtk {

std::vector<TrustedCertificate> developmentTrustFromEnvironment() {
    const char* pemPath = std::getenv("WEBVIEW_DEV_TRUST_CERT");
    const char* host = std::getenv("WEBVIEW_DEV_TRUST_HOST");
    if (!pemPath || !host) return {};
    try {
        auto trusted = TrustedCertificate::fromPEMFile(pemPath, host);
        logging::log().w([&] { return std::string("Development only: trusting the certificate in ") + pemPath + " for " + host; });
        return {std::move(trusted)};
    } catch (const std::invalid_argument&) {
        logging::log().w([&] { return std::string("Development only: no certificate in ") + pemPath + ", nothing trusted for " + host; });
        return {};
    }
}

}  // namespace platform::webkit::gtk
