/*
 * Turns the component's field types into wrapping 32-bit hashes and printable text, and builds
 * record text from named field texts. The value types' hashCode and toString build on these
 * through hashFields and recordText. A float prints through a shortest round-trip decimal:
 * shortestDecimal asks std::to_chars for the scientific form, parseScientific splits that into
 * digits and an exponent, and textOf places the point or writes E notation from them.
 */
#include "web/ValueSupport.h"

#include <bit>
#include <charconv>
#include <cmath>

namespace webview::values {

std::int32_t hashOf(std::string_view text) {
    std::uint32_t hash = 0;
    // Each char is widened as unsigned char, so bytes above 127 count as 128..255. For example,
    // "ab" gives 31 * 97 + 98 = 3105.
    for (const char c : text) hash = 31u * hash + static_cast<unsigned char>(c);
    return static_cast<std::int32_t>(hash);
}

std::int32_t hashOf(const std::string& text) { return hashOf(std::string_view(text)); }

// An absent text hashes as 0, as an empty one does.
std::int32_t hashOf(const std::optional<std::string>& text) { return text ? hashOf(*text) : 0; }

std::int32_t hashOf(bool flag) { return flag ? 1 : 0; }

std::int32_t hashOf(std::int32_t number) { return number; }

std::int32_t hashOf(float number) {
    constexpr std::uint32_t quietNaN = 0x7FC00000u;
    // Every NaN maps to one bit pattern, so NaNs with different payloads hash alike. Other floats
    // hash by their bits, so 0.0f and -0.0f differ.
    return static_cast<std::int32_t>(std::isnan(number) ? quietNaN : std::bit_cast<std::uint32_t>(number));
}

std::int32_t hashOf(const HttpHeaders& headers) {
    std::uint32_t hash = 0;
    // Addition commutes, so the map's order cannot change the sum; an empty map hashes as 0.
    for (const auto& [name, value] : headers)
        hash += static_cast<std::uint32_t>(hashOf(name) ^ hashOf(value));
    return static_cast<std::int32_t>(hash);
}

std::int32_t hashOf(const Bytes& bytes) {
    // Starts at 1, unlike text. Signed bytes sign-extend, so {1} gives 32 and {-1} gives 30.
    std::uint32_t hash = 1;
    for (const std::int8_t byte : bytes) hash = 31u * hash + static_cast<std::uint32_t>(byte);
    return static_cast<std::int32_t>(hash);
}

std::string textOf(const std::string& text) { return text; }

// An absent text prints as "null".
std::string textOf(const std::optional<std::string>& text) { return text.value_or("null"); }

std::string textOf(bool flag) { return flag ? "true" : "false"; }

std::string textOf(std::int32_t number) { return std::to_string(number); }

namespace {

struct Decimal {
    std::string digits;  // no trailing zero beyond the first digit
    int exponent;        // of the first digit: 0.015625f is {"15625", -2}
};

// Takes std::to_chars scientific output such as "1.5625e-02". The first char is the leading digit,
// and the chars between the point and 'e' follow it. Trailing zeros are dropped, but one digit is
// always kept. The text after 'e', without any '+', becomes the exponent, giving {"15625", -2}.
Decimal parseScientific(std::string_view text) {
    const auto e = text.find('e');
    std::string digits(1, text[0]);
    // Index 2 skips the point. When no point is present ("1e-45"), e is 1 and only the leading
    // digit stays.
    if (e > 1) digits += text.substr(2, e - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    auto exponentText = text.substr(e + 1);
    if (exponentText.front() == '+') exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    return {digits, exponent};
}

// The shortest decimal that reads back as the magnitude. Where one digit would do, the closest
// two-digit decimal is printed instead (the smallest float is 1.4E-45, not 1.0E-45), when it
// also reads back.
Decimal shortestDecimal(float magnitude) {
    char buffer[32];
    // With no precision given, to_chars writes the shortest form that reads back.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific).ptr;
    const Decimal shortest = parseScientific(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    if (shortest.digits.size() > 1) return shortest;

    // Precision 1 gives two significant digits, for example 1.4e-45.
    end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 1).ptr;
    float readBack = 0.0f;
    std::from_chars(buffer, end, readBack);
    // The one-digit form is kept when the two-digit one does not read back as the same float.
    if (readBack != magnitude) return shortest;
    return parseScientific(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

}  // namespace

std::string textOf(float number) {
    if (std::isnan(number)) return "NaN";
    // The sign comes from signbit, so -0.0 prints as "-0.0" and negative infinity as "-Infinity".
    std::string text = std::signbit(number) ? "-" : "";
    const float magnitude = std::fabs(number);
    if (std::isinf(magnitude)) return text + "Infinity";
    if (magnitude == 0.0f) return text + "0.0";

    const auto [digits, exponent] = shortestDecimal(magnitude);
    if (magnitude < 1e-3f || magnitude >= 1e7f) {
        // A single digit gets ".0" here: 1e7f is {"1", 7} and prints as "1.0E7".
        const std::string fraction = digits.size() > 1 ? digits.substr(1) : "0";
        return text + digits[0] + '.' + fraction + 'E' + std::to_string(exponent);
    }
    // For 0.015625, {"15625", -2} gives "0." plus one zero plus the digits, which is "0.015625".
    if (exponent < 0) return text + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;

    const auto integerLength = static_cast<std::size_t>(exponent) + 1;
    // Digits shorter than the integer part are padded with zeros. 1200 is {"12", 3}, integerLength
    // is 4, and the result is "1200.0".
    if (digits.size() <= integerLength) return text + digits + std::string(integerLength - digits.size(), '0') + ".0";
    // 12.5 is {"125", 1}, which splits after two digits into "12.5".
    return text + digits.substr(0, integerLength) + '.' + digits.substr(integerLength);
}

std::string textOf(const HttpHeaders& headers) {
    std::string text = "{";
    for (const auto& [name, value] : headers) {
        // A size above 1 means an entry already follows the opening brace.
        if (text.size() > 1) text += ", ";
        text += name + '=' + value;
    }
    return text + '}';
}

std::string textOf(const Bytes& bytes) {
    std::string text = "[";
    for (const std::int8_t byte : bytes) {
        if (text.size() > 1) text += ", ";
        // std::to_string takes the promoted int, so bytes print as numbers from -128 to 127 rather
        // than as chars.
        text += std::to_string(byte);
    }
    return text + ']';
}

std::string recordText(std::string_view typeName,
                       std::initializer_list<std::pair<std::string_view, std::string>> fields) {
    std::string text(typeName);
    text += '(';
    bool first = true;
    for (const auto& [name, value] : fields) {
        if (!first) text += ", ";
        first = false;
        text.append(name).append("=").append(value);
    }
    return text + ')';
}

}  // namespace webview::values
