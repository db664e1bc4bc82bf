#pragma once
// The root UI function of the app: shows the app screen and nothing else.
#include <source_location>

namespace webview {

void WebViewApp(std::source_location site = std::source_location::current());

}  // namespace webview
