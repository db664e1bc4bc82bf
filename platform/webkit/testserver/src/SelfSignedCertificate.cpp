/*
 * Makes a throwaway key and certificate with openssl in a fresh temporary folder, loads them as a
 * GTlsCertificate, and deletes the files and the folder on destruction. The constructor works in
 * order: folder, then openssl, then load. Any failure throws std::runtime_error.
 */
#include "SelfSignedCertificate.h"

#include <cstdio>
#include <stdexcept>

#include <glib/gstdio.h>

namespace platform::webkit::testserver {


SelfSignedCertificate::SelfSignedCertificate() {
    GError* rawError = nullptr;
    // g_dir_make_tmp replaces the XXXXXX with a unique suffix and creates the folder. The returned
    // name is copied into folder_ before the owned string is freed.
    glib::Owned<char> folder(g_dir_make_tmp("webview-cert-XXXXXX", &rawError));
    if (!folder) {
        glib::Owned<GError> error(rawError);
        throw std::runtime_error(std::string("cannot make a certificate folder: ") + error->message);
    }
    folder_ = folder.get();
    certificatePath_ = folder_ + "/cert.pem";
    keyPath_ = folder_ + "/key.pem";

    const char* argv[] = {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                          "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                          "-keyout", keyPath_.c_str(), "-out", certificatePath_.c_str(), nullptr};
    gint status = 0;
    // Searches PATH for openssl and discards all its output. A spawn failure and a non-zero exit
    // both reach the throw below, with the GError set by whichever step failed.
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                               G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, nullptr, nullptr, &status, &rawError) ||
        !g_spawn_check_wait_status(status, &rawError)) {
        glib::Owned<GError> error(rawError);
        throw std::runtime_error(std::string("openssl req failed: ") + (error ? error->message : "?"));
    }
    certificate_.reset(g_tls_certificate_new_from_files(certificatePath_.c_str(), keyPath_.c_str(), &rawError));
    if (!certificate_) {
        glib::Owned<GError> error(rawError);
        throw std::runtime_error(std::string("cannot read the certificate: ") + error->message);
    }
}

// The two files are removed first, because g_rmdir only removes an empty folder.
SelfSignedCertificate::~SelfSignedCertificate() {
    std::remove(certificatePath_.c_str());
    std::remove(keyPath_.c_str());
    g_rmdir(folder_.c_str());
}

}  // namespace platform::webkit::testserver
