#pragma once
// Certificates for serving HTTPS on this machine, made on the spot: the test servers, the demo
// service and `make run` all use this one kind.
#include <filesystem>
#include <string_view>

namespace support {

struct CertificateFiles {
    std::filesystem::path certificate;  // PEM
    std::filesystem::path key;          // PEM, unencrypted
};

// Makes a self-signed certificate for "localhost", 127.0.0.1 and ::1, valid for two days, with
// `openssl req`, as cert.pem and key.pem in `folder` (which must exist). Throws std::runtime_error
// with what went wrong, openssl's own words included.
CertificateFiles makeSelfSignedCertificate(const std::filesystem::path& folder);

// A private folder under the temporary folder ($TMPDIR, else /tmp), removed with everything in it
// when this ends. A program that crashes or is killed leaves it behind; scripts/run-tests.sh points
// TMPDIR into a folder of its own, which it removes however the tests end.
class TemporaryFolder {
public:
    // Throws std::system_error when it cannot be made.
    explicit TemporaryFolder(std::string_view prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace support
