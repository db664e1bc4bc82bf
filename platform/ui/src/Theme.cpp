#include "platform/ui/Theme.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Composition.h"

namespace platform::ui {

Color Color::withAlpha(float alpha) const {
    const float clamped = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
    const auto alphaByte = static_cast<uint32_t>(std::lround(clamped * 255.0f));
    return Color{(alphaByte << 24) | (argb & 0x00FFFFFFu)};
}

Colors defaultLightColors() {
    return Colors{
        .primary = {0xFF6200EE},
        .primaryVariant = {0xFF3700B3},
        .secondary = {0xFF03DAC6},
        .secondaryVariant = {0xFF018786},
        .background = {0xFFFFFFFF},
        .surface = {0xFFFFFFFF},
        .error = {0xFFB00020},
        .onPrimary = {0xFFFFFFFF},
        .onSecondary = {0xFF000000},
        .onBackground = {0xFF000000},
        .onSurface = {0xFF000000},
        .onError = {0xFFFFFFFF},
    };
}

void Theme(std::function<void()> content, std::source_location site) {
    restartableGroup(site, std::move(content));
}

const Colors& currentColors() {
    static const Colors colors = defaultLightColors();
    return colors;
}

}  // namespace platform::ui
