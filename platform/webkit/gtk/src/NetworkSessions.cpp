/*
 * Gives out WebKit network sessions with certificate trust applied once per session object and
 * remembered in GObject data. That remembered list lets sessionTrusts answer later whether a
 * session accepts a certificate for a host. Each TrustedCertificate holds a certificate read once
 * from a PEM file.
 */
#include "NetworkSessions.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "PlatformDefaults.h"

namespace platform::webkit::gtk {
namespace {

// What a session trusts: WebKit's default session is shared, so it holds every trust it was made with.
using SessionTrusts = std::vector<std::shared_ptr<const CertificateTrust>>;

// Interned once, and the same quark keys the trust list on every session.
GQuark trustKey() {
    static const GQuark key = g_quark_from_static_string("platform-webkit-gtk-certificate-trust");
    return key;
}

SessionTrusts* trustsOf(WebKitNetworkSession* session) {
    return static_cast<SessionTrusts*>(g_object_get_qdata(G_OBJECT(session), trustKey()));
}

}  // namespace

TrustedCertificate TrustedCertificate::fromPEMFile(const std::string& pemPath, std::string host) {
    GError* rawError = nullptr;
    glib::Owned<GTlsCertificate> certificate(g_tls_certificate_new_from_file(pemPath.c_str(), &rawError));
    // Taking ownership of the GError frees it, and its message is not passed on.
    glib::Owned<GError> error(rawError);
    if (!certificate) throw std::invalid_argument("no certificate in " + pemPath);
    return {std::shared_ptr<GTlsCertificate>(std::move(certificate)), std::move(host)};
}

TrustedCertificate::TrustedCertificate(std::shared_ptr<GTlsCertificate> certificate, std::string host)
    : certificate_(std::move(certificate)), host_(std::move(host)) {}

CertificateTrust::CertificateTrust(std::vector<TrustedCertificate> certificates) : certificates_(std::move(certificates)) {}

// Both must match: the host as an exact string, and the certificate by GLib's comparison.
bool CertificateTrust::trusts(GTlsCertificate* certificate, const std::string& host) const {
    return std::ranges::any_of(certificates_, [&](const TrustedCertificate& trusted) {
        return trusted.host() == host && g_tls_certificate_is_same(trusted.certificate(), certificate);
    });
}

void CertificateTrust::applyTo(WebKitNetworkSession* session) const {
    for (const auto& trusted : certificates_)
        webkit_network_session_allow_tls_certificate_for_host(session, trusted.certificate(), trusted.host().c_str());
}

glib::Owned<WebKitNetworkSession> networkSessionFor(bool ephemeral, const std::shared_ptr<const CertificateTrust>& trust) {
    // An ephemeral session is new on every call. The default one is shared, so it keeps every
    // trust it was ever given.
    auto session = ephemeral ? glib::adopt(webkit_network_session_new_ephemeral())
                             : glib::retain(webkit_network_session_get_default());
    auto* trusts = trustsOf(session.get());
    // A session met for the first time: what every session of ours gets, it gets here, once.
    if (!trusts) {
        refuseDownloads(session.get());
        trusts = new SessionTrusts;
        // The list is owned by the session's data and deleted along with the session.
        g_object_set_qdata_full(G_OBJECT(session.get()), trustKey(), trusts,
                                [](gpointer data) { delete static_cast<SessionTrusts*>(data); });
    }
    // Compared by pointer, so a second CertificateTrust object with the same certificates is
    // applied again.
    if (std::ranges::find(*trusts, trust) == trusts->end()) {
        trust->applyTo(session.get());
        trusts->push_back(trust);
    }
    return session;
}

bool sessionTrusts(WebKitNetworkSession* session, GTlsCertificate* certificate, const std::string& host) {
    const auto* trusts = trustsOf(session);
    // False for a session this code never set up, since such a session has no list.
    return trusts && std::ranges::any_of(*trusts, [&](const auto& trust) { return trust->trusts(certificate, host); });
}

}  // namespace platform::webkit::gtk
