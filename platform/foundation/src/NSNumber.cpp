/*
 * Boxes a bool, long long or double in a variant and converts, prints, compares and hashes it by
 * the alternative it holds. Double-to-integer conversion goes through towardZero, so NaN and
 * out-of-range values give defined results. Equality compares as doubles when either side holds a
 * double and as integers otherwise. The hash always uses the double value, so @1 and @1.0 hash
 * alike.
 */
#include "platform/foundation/NSNumber.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <functional>
#include <string>

namespace platform::foundation {

std::shared_ptr<NSNumber> NSNumber::numberWithBool(bool value) { return std::make_shared<NSNumber>(value); }
std::shared_ptr<NSNumber> NSNumber::numberWithLongLong(long long value) { return std::make_shared<NSNumber>(value); }
std::shared_ptr<NSNumber> NSNumber::numberWithDouble(double value) { return std::make_shared<NSNumber>(value); }

bool NSNumber::boolValue() const {
    // Any nonzero value is true, so 0.5 gives true.
    return std::visit([](auto value) { return value != 0; }, value_);
}

namespace {

// A double out of range saturates and NaN gives 0, as the platform's processor converts; a plain
// cast would be undefined there.
long long towardZero(double value) {
    constexpr double limit = 9223372036854775808.0;  // 2^63, the first double past the range
    if (std::isnan(value)) return 0;
    // 2^63 itself is already out of range, hence >=.
    if (value >= limit) return std::numeric_limits<long long>::max();
    // -2^63 fits in long long, so only values below it saturate.
    if (value < -limit) return std::numeric_limits<long long>::min();
    // The cast truncates toward zero: -2.7 gives -2.
    return static_cast<long long>(value);
}

}  // namespace

long long NSNumber::longLongValue() const {
    if (auto* number = std::get_if<double>(&value_)) return towardZero(*number);
    // Only bool and long long reach here; true gives 1.
    return std::visit([](auto value) { return static_cast<long long>(value); }, value_);
}

double NSNumber::doubleValue() const {
    return std::visit([](auto value) { return static_cast<double>(value); }, value_);
}

std::string NSNumber::description() const {
    if (auto* flag = std::get_if<bool>(&value_)) return *flag ? "1" : "0";
    if (auto* integer = std::get_if<long long>(&value_)) return std::to_string(*integer);
    char buffer[32];
    // to_chars with no format writes the shortest text that reads back to the same double: 0.1
    // prints as "0.1", 1.0 as "1".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(value_));
    return std::string(buffer, result.ptr);
}

bool NSNumber::isEqual(const NSObject& other) const {
    auto* number = dynamic_cast<const NSNumber*>(&other);
    if (!number) return false;
    // @YES against @1.0 compares 1.0 with 1.0 and is equal.
    if (std::holds_alternative<double>(value_) || std::holds_alternative<double>(number->value_))
        return doubleValue() == number->doubleValue();
    // Comparing as integers keeps exactness above 2^53, where 2^53 and 2^53 + 1 would become the
    // same double.
    return longLongValue() == number->longLongValue();
}

std::size_t NSNumber::hash() const { return std::hash<double>{}(doubleValue()); }

}  // namespace platform::foundation
