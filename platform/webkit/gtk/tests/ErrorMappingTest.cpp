// The URL-loading codes of the engine's failures, for the cases no loopback test can provoke.
#include <webkit/webkit.h>

#include <gtest/gtest.h>

#include "ErrorMapping.h"

namespace platform::webkit::gtk {
namespace {

struct LoadErrorCase {
    GQuark domain;
    int code;
    const char* expectedDomain;
    std::int64_t expectedCode;
};

// Each row builds a GError on the stack and maps it with loadError. The mapped error must carry
// the row's domain and code, and its description must stay the engine's own message. Several GLib
// codes share one result, so refused and unreachable hosts both become -1004.
TEST(ErrorMappingTest, LoadErrorsKeepTheEnginesMessageAndTakeTheirDomainsCode) {
    const LoadErrorCase cases[] = {
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, "NSURLErrorDomain", -1004},
        {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, "NSURLErrorDomain", -1004},
        {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, "NSURLErrorDomain", -1009},
        {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, "NSURLErrorDomain", -1001},
        {G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, "NSURLErrorDomain", -1005},
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, "NSURLErrorDomain", -1005},
        {G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "NSURLErrorDomain", -1100},
        {G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "NSURLErrorDomain", -1},
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, "NSURLErrorDomain", -1003},
        {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, "NSURLErrorDomain", -1202},
        {G_TLS_ERROR, G_TLS_ERROR_NOT_TLS, "NSURLErrorDomain", -1200},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, "NSURLErrorDomain", -999},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, "NSURLErrorDomain", -1100},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, "WebKitErrorDomain", 101},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, "WebKitErrorDomain", 102},
    };
    for (const auto& failure : cases) {
        // GError's message field is a plain char*, so the literal needs the cast. The struct lives
        // on the stack and is never passed to g_error_free.
        GError error{failure.domain, failure.code, const_cast<char*>("engine message")};
        auto mapped = loadError(error, "http://example.test/");
        // All rows run in one test, so the source domain's name and code are streamed to show
        // which row failed.
        EXPECT_EQ(mapped->domain(), failure.expectedDomain) << g_quark_to_string(failure.domain) << " " << failure.code;
        EXPECT_EQ(mapped->code(), failure.expectedCode) << g_quark_to_string(failure.domain) << " " << failure.code;
        EXPECT_EQ(mapped->localizedDescription(), "engine message");
    }
}

// A single flag gets its own code. With UNKNOWN_CA and EXPIRED set together, the result is -1201
// rather than the -1202 that UNKNOWN_CA gives alone, so expiry wins over an unknown authority.
TEST(ErrorMappingTest, CertificateProblemsTakeTheMostSpecificCode) {
    EXPECT_EQ(certificateError(G_TLS_CERTIFICATE_UNKNOWN_CA, "https://a.test/")->code(), -1202);
    EXPECT_EQ(certificateError(G_TLS_CERTIFICATE_BAD_IDENTITY, "https://a.test/")->code(), -1202);
    EXPECT_EQ(certificateError(GTlsCertificateFlags(G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_EXPIRED),
                               "https://a.test/")->code(), -1201);
    EXPECT_EQ(certificateError(G_TLS_CERTIFICATE_NOT_ACTIVATED, "https://a.test/")->code(), -1204);
}

}  // namespace
}  // namespace platform::webkit::gtk
