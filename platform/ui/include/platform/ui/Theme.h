#pragma once
// The theme: one colour set for everything placed inside it.
#include <cstdint>
#include <functional>
#include <source_location>

namespace platform::ui {

struct Color {
    uint32_t argb = 0;

    // The same colour with its alpha replaced, alpha given from 0 to 1.
    Color withAlpha(float alpha) const;
    bool operator==(const Color&) const = default;
};

struct Colors {
    Color primary;
    Color primaryVariant;
    Color secondary;
    Color secondaryVariant;
    Color background;
    Color surface;
    Color error;
    Color onPrimary;
    Color onSecondary;
    Color onBackground;
    Color onSurface;
    Color onError;
    bool operator==(const Colors&) const = default;
};

// The standard light colour set.
Colors defaultLightColors();

// Shows content with the default theme; the content is a restartable scope.
void Theme(std::function<void()> content, std::source_location site = std::source_location::current());

// The colours of the theme around the caller. The theme takes no overrides, so this is always the
// light set.
const Colors& currentColors();

}  // namespace platform::ui
