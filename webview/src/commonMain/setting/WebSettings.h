#pragma once
// The options of one web view. A plain mutable object with identity: its users change the
// fields in place, and nothing observes the writes. The iOS host applies only the custom user
// agent, once, when it creates the native web view.
#include <optional>
#include <string>

#include "setting/PlatformWebSettings.h"

namespace webview {

class WebSettings {
public:
    WebSettings() = default;
    WebSettings(const WebSettings&) = delete;
    WebSettings& operator=(const WebSettings&) = delete;

    bool isJavaScriptEnabled() const;
    void setJavaScriptEnabled(bool enabled);

    // Empty leaves the web engine's own user agent.
    const std::optional<std::string>& customUserAgentString() const;
    void setCustomUserAgentString(std::optional<std::string> userAgent);

    // Owned by this holder: a change made through one holder never shows in another.
    PlatformWebSettings::AndroidWebSettings& androidWebSettings();
    const PlatformWebSettings::AndroidWebSettings& androidWebSettings() const;
    PlatformWebSettings::DesktopWebSettings& desktopWebSettings();
    const PlatformWebSettings::DesktopWebSettings& desktopWebSettings() const;
    const PlatformWebSettings::IOSWebSettings& iOSWebSettings() const;

    bool operator==(const WebSettings& other) const { return this == &other; }

private:
    bool javaScriptEnabled_ = true;
    std::optional<std::string> customUserAgentString_;
    PlatformWebSettings::AndroidWebSettings androidWebSettings_;
    PlatformWebSettings::DesktopWebSettings desktopWebSettings_;
};

}  // namespace webview
