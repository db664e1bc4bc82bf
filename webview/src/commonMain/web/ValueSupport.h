#pragma once
// Hashes and text forms shared by the component's value types.
//
// Hashes use wrapping 32-bit arithmetic (computed in uint32_t). A text hashes as the
// polynomial s[0]*31^(n-1) + ... + s[n-1] over its UTF-8 bytes taken unsigned. A header
// map hashes as the sum over its entries of (hash(name) ^ hash(value)), so it agrees with map
// equality whatever the iteration order. Records fold their fields as h = 31*h + hash(field).
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace webview {

// Sorted by name: the iteration order, and so the order of the text form.
using HttpHeaders = std::map<std::string, std::string>;
// A request body; signed, because its bytes print as -128..127.
using Bytes = std::vector<std::int8_t>;

namespace values {

std::int32_t hashOf(std::string_view text);
std::int32_t hashOf(const std::string& text);
std::int32_t hashOf(const std::optional<std::string>& text);
std::int32_t hashOf(bool flag);
std::int32_t hashOf(std::int32_t number);
std::int32_t hashOf(float number);
std::int32_t hashOf(const HttpHeaders& headers);
std::int32_t hashOf(const Bytes& bytes);

template <class T>
std::int32_t fieldHash(const T& field) {
    if constexpr (requires { { field.hashCode() } -> std::same_as<std::int32_t>; })
        return field.hashCode();
    else
        return hashOf(field);
}

// The first field's hash, then 31 * hash + the next field's hash for each further field.
template <class First, class... Rest>
std::int32_t hashFields(const First& first, const Rest&... rest) {
    auto hash = static_cast<std::uint32_t>(fieldHash(first));
    ((hash = 31u * hash + static_cast<std::uint32_t>(fieldHash(rest))), ...);
    return static_cast<std::int32_t>(hash);
}

std::string textOf(const std::string& text);
std::string textOf(const std::optional<std::string>& text);
std::string textOf(bool flag);
std::string textOf(std::int32_t number);
// Shortest text that reads back as the same float, with at least one digit after the point;
// magnitudes below 1e-3 or from 1e7 up in E notation (1.0E7), NaN and +-Infinity by name.
std::string textOf(float number);
std::string textOf(const HttpHeaders& headers);
std::string textOf(const Bytes& bytes);

// "Type(name=value, name=value)".
std::string recordText(std::string_view typeName,
                       std::initializer_list<std::pair<std::string_view, std::string>> fields);

template <class T, class... Members>
concept OneOf = (std::same_as<T, Members> || ...);

// Dispatch of a closed family's hash and text form to the member it holds.
template <class... Members>
std::int32_t memberHash(const std::variant<Members...>& member) {
    return std::visit([](const auto& held) { return held.hashCode(); }, member);
}

template <class... Members>
std::string memberText(const std::variant<Members...>& member) {
    return std::visit([](const auto& held) { return held.toString(); }, member);
}

}  // namespace values
}  // namespace webview
