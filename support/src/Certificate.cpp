/*
 * Makes self-signed certificates with the openssl command, and provides temporary folders that
 * delete themselves. makeSelfSignedCertificate writes its two PEM files into a folder the caller
 * supplies, such as a TemporaryFolder, as TestServer does. It reports openssl failures with
 * openssl's standard error attached.
 */
#include "support/Certificate.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gio/gio.h>

#include "platform/glib/Owned.h"

namespace support {

using platform::glib::Owned;

CertificateFiles makeSelfSignedCertificate(const std::filesystem::path& folder) {
    CertificateFiles files{folder / "cert.pem", folder / "key.pem"};
    const std::string certificate = files.certificate.string();
    const std::string key = files.key.string();
    const char* argv[] = {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                          "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1",
                          "-keyout", key.c_str(), "-out", certificate.c_str(), nullptr};
    char* rawStandardError = nullptr;
    GError* rawError = nullptr;
    gint status = 0;
    // Standard output is discarded but standard error is captured, so a failure can quote it. The
    // exit status is checked only when the spawn itself succeeded.
    const bool ran = g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
                                  static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
                                  nullptr, nullptr, &rawStandardError, &status, &rawError) &&
                     g_spawn_check_wait_status(status, &rawError);
    Owned<char> said(rawStandardError);
    Owned<GError> error(rawError);
    // Example: a failed exit gives "openssl req failed: <GLib's message>: <what openssl printed>".
    // The second part is left out when openssl printed nothing.
    if (!ran)
        throw std::runtime_error(std::string("openssl req failed: ") + (error ? error->message : "") +
                                 (said && *said.get() ? std::string(": ") + said.get() : std::string()));
    return files;
}

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
    // mkdtemp needs a pattern ending in six X's and replaces them in place with a unique suffix,
    // under $TMPDIR or /tmp.
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // Errors are ignored, so a folder that is already gone does not make the destructor throw.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace support
