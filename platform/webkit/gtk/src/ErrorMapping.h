#pragma once
// WebKitGTK's load failures as the errors the web view reports: network failures in the URL-loading
// domain with its codes, policy failures in the engine's own domain; the description is the
// engine's message. Failures the engine decides itself get the platform's codes and texts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <gio/gio.h>

#include "platform/foundation/NSError.h"

namespace platform::webkit::gtk {

inline constexpr const char* WebKitErrorDomain = "WebKitErrorDomain";
inline constexpr std::int64_t WebKitErrorCannotUseRestrictedPort = 103;

inline constexpr const char* WKErrorDomain = "WKErrorDomain";
inline constexpr std::int64_t WKErrorWebContentProcessTerminated = 2;
inline constexpr std::int64_t WKErrorJavaScriptExceptionOccurred = 4;
inline constexpr std::int64_t WKErrorJavaScriptResultTypeIsUnsupported = 5;

inline constexpr std::int64_t NSURLErrorHTTPTooManyRedirects = -1007;
// The longest redirect chain a load follows, the fetch standard's.
inline constexpr std::size_t maximumRedirects = 20;

std::shared_ptr<foundation::NSError> loadError(const GError& error, const std::string& failingURI);
std::shared_ptr<foundation::NSError> certificateError(GTlsCertificateFlags flags, const std::string& failingURI);
std::shared_ptr<foundation::NSError> cancelledError(const std::string& failingURI);
std::shared_ptr<foundation::NSError> badURLError(const std::string& failingURI);
// A request that cannot be made for its method: as for a URL no request can be made from.
std::shared_ptr<foundation::NSError> badMethodError(const std::string& failingURI);
std::shared_ptr<foundation::NSError> restrictedPortError(const std::string& failingURI);
std::shared_ptr<foundation::NSError> timedOutError(const std::string& failingURI);
std::shared_ptr<foundation::NSError> tooManyRedirectsError(const std::string& failingURI);
std::shared_ptr<foundation::NSError> webContentProcessTerminatedError();

}  // namespace platform::webkit::gtk
