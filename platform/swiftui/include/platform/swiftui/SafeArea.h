#pragma once
// The safe-area modifier: `view | ignoresSafeArea(regions, edges)` lets the view extend into the
// given regions on the given edges. A desktop window has no status bar, home indicator or software
// keyboard, so the modified view keeps its frame; the modifier only records what it was given.
#include <concepts>
#include <utility>

#include "platform/swiftui/View.h"

namespace platform::swiftui {

enum class SafeAreaRegions : unsigned {
    container = 1u << 0,
    keyboard = 1u << 1,
    all = container | keyboard,
};

struct Edge {
    enum class Set : unsigned {
        top = 1u << 0,
        leading = 1u << 1,
        bottom = 1u << 2,
        trailing = 1u << 3,
        horizontal = leading | trailing,
        vertical = top | bottom,
        all = horizontal | vertical,
    };
};

struct IgnoredSafeArea {
    SafeAreaRegions regions;
    Edge::Set edges;
    bool operator==(const IgnoredSafeArea&) const = default;
};

inline IgnoredSafeArea ignoresSafeArea(SafeAreaRegions regions = SafeAreaRegions::all,
                                       Edge::Set edges = Edge::Set::all) {
    return {regions, edges};
}

// A view with the safe-area modifier applied; its body is the view it modifies.
class ModifiedView final : public View {
public:
    ModifiedView(AnyView content, IgnoredSafeArea ignored) : content_(std::move(content)), ignored_(ignored) {}

    AnyView body() const override { return content_; }
    IgnoredSafeArea ignoredSafeArea() const { return ignored_; }

private:
    AnyView content_;
    IgnoredSafeArea ignored_;
};

template <std::derived_from<View> V>
ModifiedView operator|(V view, IgnoredSafeArea ignored) {
    return ModifiedView(anyView(std::move(view)), ignored);
}

}  // namespace platform::swiftui
