#pragma once
// Wraps the UI module's host view controller; hands it over and never touches it again.
#include <memory>

#include "platform/swiftui/UIViewControllerRepresentable.h"
#include "platform/uikit/UIViewController.h"

namespace webview {

class HostControllerView final : public platform::swiftui::UIViewControllerRepresentable<platform::uikit::UIViewController> {
public:
    std::shared_ptr<platform::uikit::UIViewController> makeUIViewController(Context& context) const override;
    void updateUIViewController(platform::uikit::UIViewController& controller, Context& context) const override;
};

}  // namespace webview
