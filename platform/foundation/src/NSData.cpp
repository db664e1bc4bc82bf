/*
 * Builds NSData from a raw pointer and length, prints it as its length and lowercase hex, and
 * compares and hashes it by byte contents, so equal buffers have equal hashes.
 */
#include "platform/foundation/NSData.h"

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::foundation {

std::shared_ptr<NSData> NSData::initWithBytes(const void* bytes, std::size_t length) {
    // A null pointer with length zero is allowed and gives an empty buffer.
    if (!bytes && length)
        throw std::invalid_argument("no bytes to copy " + std::to_string(length) + " from");
    auto* first = static_cast<const std::uint8_t*>(bytes);
    // Testing length first keeps pointer arithmetic off a pointer that may be null.
    return std::make_shared<NSData>(length ? std::vector<std::uint8_t>(first, first + length) : std::vector<std::uint8_t>{});
}

std::string NSData::description() const {
    std::string hex;
    for (auto byte : bytes_) {
        char digits[3];
        // Two hex digits plus the terminator fill the three chars: byte 10 gives "0a".
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    // Bytes {1, 255} print as "{length = 2, bytes = 0x01ff}".
    return "{length = " + std::to_string(bytes_.size()) + ", bytes = 0x" + hex + "}";
}

bool NSData::isEqual(const NSObject& other) const {
    auto* data = dynamic_cast<const NSData*>(&other);
    return data && data->bytes_ == bytes_;
}

std::size_t NSData::hash() const {
    // The bytes are hashed as a string view over the same memory.
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size()));
}

}  // namespace platform::foundation
