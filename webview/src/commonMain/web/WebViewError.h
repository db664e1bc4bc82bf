#pragma once
// One failure of the current request, as the platform reported it.
#include <cstdint>
#include <functional>
#include <string>

namespace webview {

struct WebViewError {
    std::int32_t code;
    std::string description;

    bool operator==(const WebViewError&) const = default;
    std::int32_t hashCode() const;
    std::string toString() const;
};

}  // namespace webview

template <>
struct std::hash<webview::WebViewError> {
    std::size_t operator()(const webview::WebViewError& error) const { return static_cast<std::size_t>(error.hashCode()); }
};
