#pragma once
// Views: immutable descriptions of what a window shows. A composite view describes itself by its
// body; the framework shows the primitive ones (a wrapped view controller) itself.
#include <concepts>
#include <memory>
#include <utility>

namespace platform::swiftui {

class View;
// Views are immutable values, so a shared one is as good as a copy.
using AnyView = std::shared_ptr<const View>;

class View {
public:
    virtual ~View() = default;
    // What this view is made of; null for a primitive view.
    virtual AnyView body() const = 0;
};

template <std::derived_from<View> V>
AnyView anyView(V view) {
    return std::make_shared<const V>(std::move(view));
}

}  // namespace platform::swiftui
