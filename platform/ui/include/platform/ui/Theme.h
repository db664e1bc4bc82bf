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

// The colours of the light theme the system draws with.
struct Colors {
    Color primary;  // the progress indicator
    bool operator==(const Colors&) const = default;
};

// Shows content with the default theme; the content is a restartable scope.
void Theme(std::function<void()> content, std::source_location site = std::source_location::current());

// The colours of the theme around the caller. The theme takes no overrides, so these are always the
// light ones.
const Colors& currentColors();

}  // namespace platform::ui
