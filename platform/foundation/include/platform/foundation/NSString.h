/*
 * Wraps a UTF-8 std::string that never changes after construction; its description is the text
 * itself.
 */
#pragma once
// An immutable text object (UTF-8).
#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"

namespace platform::foundation {

class NSString : public NSObject {
public:
    explicit NSString(std::string text) : text_(std::move(text)) {}
    static std::shared_ptr<NSString> stringWithString(std::string text);

    // The pointer comes from the held string, so it stays valid only while this object lives.
    const char* UTF8String() const { return text_.c_str(); }
    const std::string& string() const { return text_; }

    std::string description() const override { return text_; }
    bool isEqual(const NSObject& other) const override;
    std::size_t hash() const override;

private:
    std::string text_;
};

}  // namespace platform::foundation
