/*
 * Stores one web view's options. Each getter returns the stored field, and each setter overwrites
 * it without notifying anyone. The Android and desktop records are returned by reference so
 * callers can edit them in place. The iOS record is never stored here: every holder returns the
 * same shared instance.
 */
#include "setting/WebSettings.h"

#include <utility>

namespace webview {

bool WebSettings::isJavaScriptEnabled() const { return javaScriptEnabled_; }

void WebSettings::setJavaScriptEnabled(bool enabled) { javaScriptEnabled_ = enabled; }

const std::optional<std::string>& WebSettings::customUserAgentString() const { return customUserAgentString_; }

void WebSettings::setCustomUserAgentString(std::optional<std::string> userAgent) {
    // Moving avoids copying the agent string. Passing std::nullopt clears it, which returns the
    // engine to its own user agent.
    customUserAgentString_ = std::move(userAgent);
}

PlatformWebSettings::AndroidWebSettings& WebSettings::androidWebSettings() { return androidWebSettings_; }

const PlatformWebSettings::AndroidWebSettings& WebSettings::androidWebSettings() const { return androidWebSettings_; }

PlatformWebSettings::DesktopWebSettings& WebSettings::desktopWebSettings() { return desktopWebSettings_; }

const PlatformWebSettings::DesktopWebSettings& WebSettings::desktopWebSettings() const { return desktopWebSettings_; }

// Not a member: every WebSettings returns the one process-wide instance, so an iOS change cannot
// be made per holder.
const PlatformWebSettings::IOSWebSettings& WebSettings::iOSWebSettings() const {
    return PlatformWebSettings::IOSWebSettings::instance();
}

}  // namespace webview
