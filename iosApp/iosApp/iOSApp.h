#pragma once
// The app: one window showing ContentView.
#include "platform/swiftui/App.h"

namespace webview {

class iOSApp final : public platform::swiftui::App {
public:
    platform::swiftui::Scene body() const override;
};

}  // namespace webview
