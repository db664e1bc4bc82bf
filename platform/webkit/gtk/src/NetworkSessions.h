#pragma once
// The network sessions web views are created in, each with the certificates it trusts beyond the
// system's trust; a session knows its trust, so whatever sends a request in its place applies the same.
#include <memory>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <webkit/webkit.h>

#include "platform/glib/Owned.h"
#include "platform/webkit/gtk/WebKitGtkEngine.h"

namespace platform::webkit::gtk {

class CertificateTrust {
public:
    explicit CertificateTrust(std::vector<TrustedCertificate> certificates);

    bool trusts(GTlsCertificate* certificate, const std::string& host) const;
    void applyTo(WebKitNetworkSession* session) const;

private:
    std::vector<TrustedCertificate> certificates_;
};

// A new ephemeral session, or WebKit's default one, trusting `trust` beyond the system's trust; it
// never downloads.
glib::Owned<WebKitNetworkSession> networkSessionFor(bool ephemeral, const std::shared_ptr<const CertificateTrust>& trust);

// Whether `session` was created trusting `certificate` for `host`.
bool sessionTrusts(WebKitNetworkSession* session, GTlsCertificate* certificate, const std::string& host);

}  // namespace platform::webkit::gtk
