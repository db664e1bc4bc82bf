/*
 * Builds NSError values and derives their text. The constructor swaps a null user info for an
 * empty dictionary, so localizedDescription and isEqual can dereference userInfo_ without checking
 * it. The text shorthand wraps one string in a one-entry user info, and description nests
 * localizedDescription inside its quoted form.
 */
#include "platform/foundation/NSError.h"

#include "platform/foundation/NSString.h"

namespace platform::foundation {

NSError::NSError(std::string domain, std::int64_t code, std::shared_ptr<NSDictionary> userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(userInfo ? std::move(userInfo) : std::make_shared<NSDictionary>()) {}

std::shared_ptr<NSError> NSError::errorWithDomain(std::string domain, std::int64_t code,
                                                  std::shared_ptr<NSDictionary> userInfo) {
    return std::make_shared<NSError>(std::move(domain), code, std::move(userInfo));
}

std::shared_ptr<NSError> NSError::errorWithDomain(std::string domain, std::int64_t code,
                                                  const std::string& localizedDescription) {
    // The description is stored under NSLocalizedDescriptionKey, where localizedDescription looks
    // for it.
    return errorWithDomain(std::move(domain), code,
                           NSDictionary::dictionaryWithDictionary(
                               {{NSLocalizedDescriptionKey, NSString::stringWithString(localizedDescription)}}));
}

std::string NSError::localizedDescription() const {
    // The cast gives null both for an absent key and for a value that is not an NSString, so
    // either falls through to the generic text.
    if (auto text = std::dynamic_pointer_cast<NSString>(userInfo_->objectForKey(NSLocalizedDescriptionKey)))
        return text->string();
    // Domain NSURLErrorDomain with code -1001 and no description gives "The operation couldn’t be
    // completed. (NSURLErrorDomain error -1001.)".
    return "The operation couldn\u2019t be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}

std::string NSError::description() const {
    return "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + localizedDescription() + "\"";
}

bool NSError::isEqual(const NSObject& other) const {
    auto* error = dynamic_cast<const NSError*>(&other);
    // Two errors are equal only when domain, code and the whole user info dictionary all match.
    return error && error->domain_ == domain_ && error->code_ == code_ && error->userInfo_->isEqual(*userInfo_);
}

}  // namespace platform::foundation
