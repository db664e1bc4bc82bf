#pragma once
// An error: a domain, a 64-bit code and a user-info dictionary with the localized description.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSObject.h"

namespace platform::foundation {

inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* NSURLErrorFailingURLStringErrorKey = "NSErrorFailingURLStringKey";

inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";
inline constexpr std::int64_t NSURLErrorUnknown = -1;
inline constexpr std::int64_t NSURLErrorCancelled = -999;
inline constexpr std::int64_t NSURLErrorBadURL = -1000;
inline constexpr std::int64_t NSURLErrorTimedOut = -1001;
inline constexpr std::int64_t NSURLErrorUnsupportedURL = -1002;
inline constexpr std::int64_t NSURLErrorCannotFindHost = -1003;
inline constexpr std::int64_t NSURLErrorCannotConnectToHost = -1004;
inline constexpr std::int64_t NSURLErrorNetworkConnectionLost = -1005;
inline constexpr std::int64_t NSURLErrorNotConnectedToInternet = -1009;
inline constexpr std::int64_t NSURLErrorFileDoesNotExist = -1100;
inline constexpr std::int64_t NSURLErrorSecureConnectionFailed = -1200;
inline constexpr std::int64_t NSURLErrorServerCertificateHasBadDate = -1201;
inline constexpr std::int64_t NSURLErrorServerCertificateUntrusted = -1202;
inline constexpr std::int64_t NSURLErrorServerCertificateNotYetValid = -1204;

class NSError : public NSObject {
public:
    NSError(std::string domain, std::int64_t code, std::shared_ptr<NSDictionary> userInfo);
    static std::shared_ptr<NSError> errorWithDomain(std::string domain, std::int64_t code,
                                                    std::shared_ptr<NSDictionary> userInfo = nullptr);
    // Shorthand: a user info holding only the localized description.
    static std::shared_ptr<NSError> errorWithDomain(std::string domain, std::int64_t code,
                                                    const std::string& localizedDescription);

    const std::string& domain() const { return domain_; }
    std::int64_t code() const { return code_; }
    // Never null: an empty dictionary when none was given.
    const std::shared_ptr<NSDictionary>& userInfo() const { return userInfo_; }
    // The user info's description, else a generic text naming domain and code.
    std::string localizedDescription() const;

    // Error Domain=<domain> Code=<code> "<localizedDescription>"
    std::string description() const override;
    bool isEqual(const NSObject& other) const override;

private:
    std::string domain_;
    std::int64_t code_;
    std::shared_ptr<NSDictionary> userInfo_;
};

}  // namespace platform::foundation
