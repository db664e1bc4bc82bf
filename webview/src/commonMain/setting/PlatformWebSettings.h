#pragma once
// The per-platform option records of one web view. The family is closed, so it is a scope of
// nested types rather than an open base class. Only the iOS host exists, and it applies none
// of these options; they are kept so that the settings read alike on every platform.
#include <cstdint>
#include <functional>
#include <string>

namespace webview {

class PlatformWebSettings {
public:
    PlatformWebSettings() = delete;

    // Mirrors the Android web view's options; fields are writable, so the hash follows them.
    struct AndroidWebSettings {
        bool supportZoom = true;
        bool allowFileAccess = false;
        std::int32_t textZoom = 100;
        bool useWideViewPort = false;
        std::string standardFontFamily = "sans-serif";
        std::int32_t defaultFontSize = 16;
        bool loadsImagesAutomatically = true;
        bool isAlgorithmicDarkeningAllowed = false;
        bool safeBrowsingEnabled = true;

        bool operator==(const AndroidWebSettings&) const = default;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    struct DesktopWebSettings {
        bool offScreenRendering = false;
        bool transparent = false;

        bool operator==(const DesktopWebSettings&) const = default;
        std::int32_t hashCode() const;
        std::string toString() const;
    };

    // Carries no option: one shared instance for the whole process.
    class IOSWebSettings {
    public:
        static const IOSWebSettings& instance();

        IOSWebSettings(const IOSWebSettings&) = delete;
        IOSWebSettings& operator=(const IOSWebSettings&) = delete;

        bool operator==(const IOSWebSettings& other) const { return this == &other; }
        std::int32_t hashCode() const;
        std::string toString() const;

    private:
        IOSWebSettings() = default;
    };
};

}  // namespace webview

template <>
struct std::hash<webview::PlatformWebSettings::AndroidWebSettings> {
    std::size_t operator()(const webview::PlatformWebSettings::AndroidWebSettings& settings) const {
        return static_cast<std::size_t>(settings.hashCode());
    }
};

template <>
struct std::hash<webview::PlatformWebSettings::DesktopWebSettings> {
    std::size_t operator()(const webview::PlatformWebSettings::DesktopWebSettings& settings) const {
        return static_cast<std::size_t>(settings.hashCode());
    }
};
