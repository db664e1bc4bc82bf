#pragma once
// A throwaway certificate for "localhost" and 127.0.0.1, made with `openssl req` in a private
// temporary folder that lives as long as this object.
#include <string>

#include <gio/gio.h>

#include "platform/glib/Owned.h"

namespace platform::webkit::testserver {

class SelfSignedCertificate {
public:
    // Throws std::runtime_error when openssl fails.
    SelfSignedCertificate();
    ~SelfSignedCertificate();
    SelfSignedCertificate(const SelfSignedCertificate&) = delete;
    SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

    GTlsCertificate* certificate() const { return certificate_.get(); }
    const std::string& certificatePath() const { return certificatePath_; }

private:
    std::string folder_;
    std::string certificatePath_;
    std::string keyPath_;
    glib::Owned<GTlsCertificate> certificate_;
};

}  // namespace platform::webkit::testserver
