#pragma once
// The WebKitGTK 6.0 engine for WKWebView. Choose it with
//   platform::webkit::setWebEngineFactory(platform::webkit::gtk::webKitGtkEngineFactory());
// GTK must be initialised first.
#include <memory>
#include <string>
#include <vector>

#include "platform/webkit/WebEngine.h"

typedef struct _GTlsCertificate GTlsCertificate;

namespace platform::webkit::gtk {

// A certificate accepted for one host (every port of it) beside the system's trust; other hosts
// and other certificates are still checked. For development and tests only. Read once, when made.
class TrustedCertificate {
public:
    // Throws std::invalid_argument when the file holds no certificate.
    static TrustedCertificate fromPEMFile(const std::string& pemPath, std::string host);

    GTlsCertificate* certificate() const { return certificate_.get(); }
    const std::string& host() const { return host_; }

private:
    TrustedCertificate(std::shared_ptr<GTlsCertificate> certificate, std::string host);

    std::shared_ptr<GTlsCertificate> certificate_;
    std::string host_;
};

struct EngineSettings {
    // Each web view in a network session of its own that keeps nothing on disk and shares no cookies
    // (tests). Off: every view uses WebKit's default session (the app).
    bool ephemeralSessions = false;
    // What the sessions of the engine's web views trust beyond the system's trust, and nothing else.
    std::vector<TrustedCertificate> trustedCertificates{};
};

WebEngineFactory webKitGtkEngineFactory(EngineSettings settings = {});

// The desktop stand-in for a development certificate installed on a phone: the one the environment
// names (WEBVIEW_DEV_TRUST_CERT, a PEM file, for the host WEBVIEW_DEV_TRUST_HOST), said at Warn. Empty
// when the environment names none, or when the file holds no certificate, which is said at Warn too.
std::vector<TrustedCertificate> developmentTrustFromEnvironment();

}  // namespace platform::webkit::gtk
