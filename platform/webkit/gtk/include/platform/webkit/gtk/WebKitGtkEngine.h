#pragma once
// The WebKitGTK 6.0 engine for WKWebView. Choose it with
//   platform::webkit::setWebEngineFactory(platform::webkit::gtk::webKitGtkEngineFactory());
// GTK must be initialised first.
#include <string>

#include "platform/webkit/WebEngine.h"

namespace platform::webkit::gtk {

struct EngineSettings {
    // Each web view in a network session of its own that keeps nothing on disk and shares no cookies
    // (tests). Off: every view uses WebKit's default session (the app).
    bool ephemeralSessions = false;
};

WebEngineFactory webKitGtkEngineFactory(EngineSettings settings = {});

// For development only: accepts the certificate in the PEM file for `host` (every port) in the
// sessions of web views created from now on. Other hosts and other certificates are still checked.
// Returns false when the file holds no certificate.
bool trustCertificateForHost(const std::string& pemPath, const std::string& host);

// The desktop stand-in for a development certificate installed on a phone: when the environment
// names one (WEBVIEW_DEV_TRUST_CERT, a PEM file, and WEBVIEW_DEV_TRUST_HOST), trusts it for that host
// alone as trustCertificateForHost does, and says so at Warn. Does nothing otherwise.
void trustDevelopmentCertificateFromEnvironment();

}  // namespace platform::webkit::gtk
