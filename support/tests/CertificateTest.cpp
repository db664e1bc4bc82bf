// The one kind of certificate the servers on this machine use: for localhost by name and both
// loopback addresses, and for nothing else.
#include "support/Certificate.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/glib/Owned.h"

namespace support {
namespace {

using platform::glib::Owned;

Owned<GSocketConnectable> identity(const char* host) {
    if (Owned<GSocketAddress> address{g_inet_socket_address_new_from_string(host, 443)})
        return Owned<GSocketConnectable>(G_SOCKET_CONNECTABLE(address.release()));
    return Owned<GSocketConnectable>(g_network_address_new(host, 443));
}

TEST(SelfSignedCertificate, IsValidForLocalhostAndTheLoopbackAddressesOnly) {
    const TemporaryFolder folder("support-test");
    const CertificateFiles files = makeSelfSignedCertificate(folder.path());
    GError* rawError = nullptr;
    // The files are read back through GIO rather than the code that wrote them, so the test checks
    // what a TLS client would load.
    Owned<GTlsCertificate> certificate(
        g_tls_certificate_new_from_files(files.certificate.c_str(), files.key.c_str(), &rawError));
    Owned<GError> error(rawError);
    // A null certificate means loading failed, and the GError's message says why.
    ASSERT_NE(certificate, nullptr) << error->message;

    struct Case {
        const char* host;
        GTlsCertificateFlags flags;
    };
    for (const auto& [host, flags] : {Case{"localhost", GTlsCertificateFlags(0)}, Case{"127.0.0.1", GTlsCertificateFlags(0)},
                                      Case{"::1", GTlsCertificateFlags(0)},
                                      Case{"elsewhere.test", G_TLS_CERTIFICATE_BAD_IDENTITY}}) {
        // The certificate is passed as its own trusted anchor, so the self-signed chain is
        // accepted and only the identity check can raise a flag. A result of 0 means fully valid
        // for that host; "elsewhere.test" must get exactly BAD_IDENTITY.
        EXPECT_EQ(g_tls_certificate_verify(certificate.get(), identity(host).get(), certificate.get()), flags) << host;
    }
}

TEST(SelfSignedCertificate, WithoutItsFolderSaysWhatOpensslSaid) {
    const TemporaryFolder folder("support-test");
    try {
        // The "missing" subfolder does not exist, so the openssl run cannot write there and must
        // fail.
        makeSelfSignedCertificate(folder.path() / "missing");
        FAIL() << "made a certificate in a missing folder";
    } catch (const std::runtime_error& failure) {
        // The error must carry the openssl failure text rather than some unrelated exception.
        EXPECT_NE(std::string(failure.what()).find("openssl req failed"), std::string::npos) << failure.what();
    }
}

TEST(TemporaryFolder, IsRemovedWithWhatItHolds) {
    std::filesystem::path made;
    {
        const TemporaryFolder folder("support-test");
        made = folder.path();
        // A file and a subfolder inside show that removal is recursive, not just an rmdir of an
        // empty folder.
        std::ofstream(made / "file") << "content";
        std::filesystem::create_directory(made / "inner");
        ASSERT_TRUE(std::filesystem::is_directory(made));
    }
    // The folder's destructor ran at the end of the block above, taking everything inside with it.
    EXPECT_FALSE(std::filesystem::exists(made));
}

}  // namespace
}  // namespace support
