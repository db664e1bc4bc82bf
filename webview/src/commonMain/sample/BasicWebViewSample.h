#pragma once
// The app's one screen: the service's mobile page with a thin progress bar above it while a page
// loads.
#include <source_location>
#include <string_view>

namespace webview {

// The service's web host is a build setting; scheme and path are fixed.
extern const std::string_view serviceStartUrl;
// A desktop browser's user agent, which the service expects.
inline constexpr std::string_view serviceUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 11_1) AppleWebKit/625.20 (KHTML, like Gecko) Version/14.3.43 "
    "Safari/625.20";

void BasicWebViewSample(std::source_location site = std::source_location::current());

}  // namespace webview
