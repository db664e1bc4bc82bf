#pragma once
// The window's content: the host view controller, extending under the keyboard only.
#include "platform/swiftui/View.h"

namespace webview {

class ContentView final : public platform::swiftui::View {
public:
    platform::swiftui::AnyView body() const override;
};

}  // namespace webview
