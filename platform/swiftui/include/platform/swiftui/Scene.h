#pragma once
// Scenes: what an app opens. The one kind is WindowGroup.
#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/swiftui/View.h"

namespace platform::swiftui {

class Scene {
public:
    // A new view of the scene's content, for one window.
    AnyView makeContent() const { return content_(); }

protected:
    explicit Scene(std::function<AnyView()> content) : content_(std::move(content)) {}

private:
    std::function<AnyView()> content_;
};

// One window without title or identifier, opened at a phone's size and resizable; its content
// closure builds the window's one view.
class WindowGroup final : public Scene {
public:
    static constexpr int defaultWidth = 390;
    static constexpr int defaultHeight = 844;

    template <std::invocable F>
        requires std::derived_from<std::invoke_result_t<F>, View>
    explicit WindowGroup(F content) : Scene([content = std::move(content)] { return anyView(content()); }) {}
};

}  // namespace platform::swiftui
