/*
 * Supplies a fixed colour set and the alpha helper; Theme only runs its content in a restartable
 * group.
 */
#include "platform/ui/Theme.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Composition.h"

namespace platform::ui {

Color Color::withAlpha(float alpha) const {
    const float clamped = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
    // Alpha 0.5 gives lround(127.5) = 128, which goes into the top byte while the RGB bytes stay
    // as they are.
    const auto alphaByte = static_cast<uint32_t>(std::lround(clamped * 255.0f));
    return Color{(alphaByte << 24) | (argb & 0x00FFFFFFu)};
}

void Theme(std::function<void()> content, std::source_location site) {
    restartableGroup(site, std::move(content));
}

const Colors& currentColors() {
    static const Colors colors{.primary = {0xFF6200EE}};
    return colors;
}

}  // namespace platform::ui
