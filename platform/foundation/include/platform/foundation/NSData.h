#pragma once
// An immutable byte buffer; it owns a copy of the bytes it was made from.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/NSObject.h"

namespace platform::foundation {

class NSData : public NSObject {
public:
    explicit NSData(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    // Throws std::invalid_argument for null bytes of a non-zero length, which the platform would read.
    static std::shared_ptr<NSData> initWithBytes(const void* bytes, std::size_t length);

    const void* bytes() const { return bytes_.data(); }
    std::size_t length() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& data() const { return bytes_; }

    std::string description() const override;
    bool isEqual(const NSObject& other) const override;
    std::size_t hash() const override;

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace platform::foundation
