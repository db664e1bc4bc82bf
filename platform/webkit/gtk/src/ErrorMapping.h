#pragma once
// WebKitGTK's load failures as the errors the web view reports: network failures in the URL-loading
// domain with its codes, policy failures in the engine's own domain; the description is the
// engine's message.
#include <memory>
#include <string>

#include <gio/gio.h>

#include "platform/foundation/NSError.h"

namespace platform::webkit::gtk {

inline constexpr const char* WebKitErrorDomain = "WebKitErrorDomain";
inline constexpr std::int64_t WebKitErrorCannotUseRestrictedPort = 103;

std::shared_ptr<foundation::NSError> loadError(const GError& error, const std::string& failingURI);
std::shared_ptr<foundation::NSError> certificateError(GTlsCertificateFlags flags, const std::string& failingURI);
std::shared_ptr<foundation::NSError> cancelledError(const std::string& failingURI);
std::shared_ptr<foundation::NSError> badURLError(const std::string& failingURI);
std::shared_ptr<foundation::NSError> restrictedPortError(const std::string& failingURI);

}  // namespace platform::webkit::gtk
