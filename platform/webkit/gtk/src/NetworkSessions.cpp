#include "NetworkSessions.h"

#include <algorithm>
#include <vector>

#include "platform/webkit/gtk/WebKitGtkEngine.h"

namespace platform::webkit::gtk {
namespace {

struct TrustedCertificate {
    glib::Owned<GTlsCertificate> certificate;
    std::string host;
};

std::vector<TrustedCertificate>& trustedCertificates() {
    static std::vector<TrustedCertificate> trusted;
    return trusted;
}

}  // namespace

bool trustCertificateForHost(const std::string& pemPath, const std::string& host) {
    GError* rawError = nullptr;
    glib::Owned<GTlsCertificate> certificate(g_tls_certificate_new_from_file(pemPath.c_str(), &rawError));
    glib::Owned<GError> error(rawError);
    if (!certificate) return false;
    trustedCertificates().push_back({std::move(certificate), host});
    return true;
}

bool isTrustedCertificate(GTlsCertificate* certificate, const std::string& host) {
    return std::any_of(trustedCertificates().begin(), trustedCertificates().end(), [&](const TrustedCertificate& trusted) {
        return trusted.host == host && g_tls_certificate_is_same(trusted.certificate.get(), certificate);
    });
}

glib::Owned<WebKitNetworkSession> networkSessionFor(bool ephemeral) {
    auto session = ephemeral ? glib::adopt(webkit_network_session_new_ephemeral())
                             : glib::retain(webkit_network_session_get_default());
    for (const auto& trusted : trustedCertificates())
        webkit_network_session_allow_tls_certificate_for_host(session.get(), trusted.certificate.get(),
                                                              trusted.host.c_str());
    return session;
}

}  // namespace platform::webkit::gtk
