/*
 * Makes shared strings that compare by content, so two distinct NSStrings with the same text are
 * equal and hash alike.
 */
#include "platform/foundation/NSString.h"

#include <functional>

namespace platform::foundation {

std::shared_ptr<NSString> NSString::stringWithString(std::string text) { return std::make_shared<NSString>(std::move(text)); }

bool NSString::isEqual(const NSObject& other) const {
    // The cast yields null for any object that is not an NSString, so such a comparison is false.
    auto* text = dynamic_cast<const NSString*>(&other);
    return text && text->text_ == text_;
}

std::size_t NSString::hash() const { return std::hash<std::string>{}(text_); }

}  // namespace platform::foundation
