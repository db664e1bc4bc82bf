/*
 * Turns GLib and WebKit errors into NSError objects. loadError picks the domain and code from the
 * GError's domain and code, falling back to the unknown URL error. The other functions build the
 * fixed errors the engine raises itself. Every error that carries a URL goes through one helper,
 * so it gets both user-info keys.
 */
#include "ErrorMapping.h"

#include <libsoup/soup.h>
#include <webkit/webkit.h>

#include "platform/foundation/NSString.h"

namespace platform::webkit::gtk {

using foundation::NSDictionary;
using foundation::NSError;
using foundation::NSString;

namespace {

// Stores the description and the failing URI as strings under the localized-description and
// failing-URL keys of the user info.
std::shared_ptr<NSError> makeError(const std::string& domain, std::int64_t code, const std::string& description,
                                   const std::string& failingURI) {
    return NSError::errorWithDomain(
        domain, code,
        NSDictionary::dictionaryWithDictionary({
            {foundation::NSLocalizedDescriptionKey, NSString::stringWithString(description)},
            {foundation::NSURLErrorFailingURLStringErrorKey, NSString::stringWithString(failingURI)},
        }));
}

// Several GIO codes share one URL code: a refused or unreachable host becomes cannot-connect, and
// cut-short input or a dropped connection becomes connection-lost. Codes not listed become
// unknown.
std::int64_t ioErrorCode(int code) {
    switch (code) {
        case G_IO_ERROR_CONNECTION_REFUSED:
        case G_IO_ERROR_HOST_UNREACHABLE: return foundation::NSURLErrorCannotConnectToHost;
        case G_IO_ERROR_NETWORK_UNREACHABLE: return foundation::NSURLErrorNotConnectedToInternet;
        case G_IO_ERROR_TIMED_OUT: return foundation::NSURLErrorTimedOut;
        case G_IO_ERROR_NOT_FOUND: return foundation::NSURLErrorFileDoesNotExist;
        case G_IO_ERROR_CANCELLED: return foundation::NSURLErrorCancelled;
        case G_IO_ERROR_PARTIAL_INPUT:
        case G_IO_ERROR_CONNECTION_CLOSED:
        case G_IO_ERROR_NOT_CONNECTED: return foundation::NSURLErrorNetworkConnectionLost;
        default: return foundation::NSURLErrorUnknown;
    }
}

// Only cancellation, a missing file and an unknown protocol have URL counterparts. Other WebKit
// network codes become unknown.
std::int64_t networkErrorCode(int code) {
    switch (code) {
        case WEBKIT_NETWORK_ERROR_CANCELLED: return foundation::NSURLErrorCancelled;
        case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST: return foundation::NSURLErrorFileDoesNotExist;
        case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL: return foundation::NSURLErrorUnsupportedURL;
        default: return foundation::NSURLErrorUnknown;
    }
}

// A bad certificate is reported as untrusted, and every other TLS failure as a failed secure
// connection.
std::int64_t tlsErrorCode(int code) {
    return code == G_TLS_ERROR_BAD_CERTIFICATE ? foundation::NSURLErrorServerCertificateUntrusted
                                               : foundation::NSURLErrorSecureConnectionFailed;
}

}  // namespace

std::shared_ptr<NSError> loadError(const GError& error, const std::string& failingURI) {
    // Policy errors keep WebKit's own code but move to the engine's domain string, which sets them
    // apart from network failures.
    if (error.domain == WEBKIT_POLICY_ERROR) return makeError(WebKitErrorDomain, error.code, error.message, failingURI);
    std::int64_t code = foundation::NSURLErrorUnknown;
    // Domains are GQuarks, compared as values. Too many redirects is matched on domain and code
    // together, so other session errors stay unknown.
    if (error.domain == G_IO_ERROR) code = ioErrorCode(error.code);
    else if (error.domain == G_RESOLVER_ERROR) code = foundation::NSURLErrorCannotFindHost;
    else if (error.domain == G_TLS_ERROR) code = tlsErrorCode(error.code);
    else if (error.domain == WEBKIT_NETWORK_ERROR) code = networkErrorCode(error.code);
    else if (g_error_matches(&error, SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS))
        code = NSURLErrorHTTPTooManyRedirects;
    // Unknown is also what NavigationTracker::loadFailed looks for to recognise a redirect chain
    // that WebKit gave up on.
    return makeError(foundation::NSURLErrorDomain, code, error.message, failingURI);
}

std::shared_ptr<NSError> certificateError(GTlsCertificateFlags flags, const std::string& failingURI) {
    std::int64_t code = foundation::NSURLErrorServerCertificateUntrusted;
    // Expiry wins when several flags are set, so EXPIRED together with an unknown authority gives
    // the bad-date code. Flags naming neither date give untrusted.
    if (flags & G_TLS_CERTIFICATE_EXPIRED) code = foundation::NSURLErrorServerCertificateHasBadDate;
    else if (flags & G_TLS_CERTIFICATE_NOT_ACTIVATED) code = foundation::NSURLErrorServerCertificateNotYetValid;
    return makeError(foundation::NSURLErrorDomain, code, "Unacceptable TLS certificate", failingURI);
}

std::shared_ptr<NSError> cancelledError(const std::string& failingURI) {
    return makeError(foundation::NSURLErrorDomain, foundation::NSURLErrorCancelled, "Load request cancelled",
                     failingURI);
}

std::shared_ptr<NSError> badURLError(const std::string& failingURI) {
    return makeError(foundation::NSURLErrorDomain, foundation::NSURLErrorBadURL, "Invalid URL", failingURI);
}

std::shared_ptr<NSError> badMethodError(const std::string& failingURI) {
    return makeError(foundation::NSURLErrorDomain, foundation::NSURLErrorBadURL, "Invalid HTTP method", failingURI);
}

// Lies in the engine's own domain, not the URL domain, like the policy errors.
std::shared_ptr<NSError> restrictedPortError(const std::string& failingURI) {
    return makeError(WebKitErrorDomain, WebKitErrorCannotUseRestrictedPort, "Not allowed to use restricted network port",
                     failingURI);
}

std::shared_ptr<NSError> timedOutError(const std::string& failingURI) {
    return makeError(foundation::NSURLErrorDomain, foundation::NSURLErrorTimedOut, "The request timed out.", failingURI);
}

std::shared_ptr<NSError> tooManyRedirectsError(const std::string& failingURI) {
    return makeError(foundation::NSURLErrorDomain, NSURLErrorHTTPTooManyRedirects, "too many HTTP redirects", failingURI);
}

// Carries only a description, with no failing URL, in the WK error domain.
std::shared_ptr<NSError> webContentProcessTerminatedError() {
    return NSError::errorWithDomain(WKErrorDomain, WKErrorWebContentProcessTerminated,
                                    std::string("The web content process was terminated"));
}

}  // namespace platform::webkit::gtk
