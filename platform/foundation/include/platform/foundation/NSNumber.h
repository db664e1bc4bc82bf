#pragma once
// A boxed Boolean, integer or double; it remembers which, so it prints as the platform does
// (Booleans "1"/"0", integers in decimal, doubles in their shortest form).
#include <cstdint>
#include <memory>
#include <variant>

#include "platform/foundation/NSObject.h"

namespace platform::foundation {

class NSNumber : public NSObject {
public:
    using Value = std::variant<bool, long long, double>;
    explicit NSNumber(Value value) : value_(value) {}

    static std::shared_ptr<NSNumber> numberWithBool(bool value);
    static std::shared_ptr<NSNumber> numberWithLongLong(long long value);
    static std::shared_ptr<NSNumber> numberWithDouble(double value);

    bool boolValue() const;
    // Toward zero; a double beyond the range gives the nearest limit, NaN gives 0.
    long long longLongValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    double doubleValue() const;
    // Whether the number was made from a Boolean.
    bool isBoolean() const { return std::holds_alternative<bool>(value_); }

    std::string description() const override;
    // Numeric equality across kinds: @YES equals @1, @1.0 equals @1.
    bool isEqual(const NSObject& other) const override;
    std::size_t hash() const override;

private:
    Value value_;
};

}  // namespace platform::foundation
