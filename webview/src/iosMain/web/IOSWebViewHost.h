#pragma once
// The UI function that places a WKWebView in the UI through the native-view element: its view
// factory creates and hooks up the web view, its release callback unhooks it.
#include <memory>
#include <source_location>
#include <string>
#include <vector>

#include "platform/ui/Modifier.h"
#include "web/Callback.h"
#include "web/WebViewNavigator.h"
#include "web/WebViewState.h"

namespace webview::host {

// The web view properties the observer follows, in registration (and removal) order.
const std::vector<std::string>& observedKeyPaths();

void IOSWebView(std::shared_ptr<WebViewState> state, platform::ui::Modifier modifier, bool captureBackPresses,
                std::shared_ptr<WebViewNavigator> navigator, Callback<> onCreated, Callback<> onDispose,
                std::source_location site = std::source_location::current());

}  // namespace webview::host
