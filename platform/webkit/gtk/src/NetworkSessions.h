#pragma once
// The network sessions web views are created in, and the development-only certificate exceptions
// applied to each of them.
#include <string>

#include <gio/gio.h>
#include <webkit/webkit.h>

#include "platform/glib/Owned.h"

namespace platform::webkit::gtk {

// A new ephemeral session, or WebKit's default one; either carries every trusted certificate.
glib::Owned<WebKitNetworkSession> networkSessionFor(bool ephemeral);

// Whether `certificate` was trusted for `host` through trustCertificateForHost.
bool isTrustedCertificate(GTlsCertificate* certificate, const std::string& host);

}  // namespace platform::webkit::gtk
