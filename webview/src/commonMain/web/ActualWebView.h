#pragma once
// The platform back of the web view element: creates, configures and releases the native web
// view and publishes its handle in the state. Each platform source set provides the body.
#include <memory>
#include <source_location>

#include "platform/ui/Modifier.h"
#include "web/Callback.h"
#include "web/WebViewNavigator.h"
#include "web/WebViewState.h"

namespace webview {

void ActualWebView(std::shared_ptr<WebViewState> state, platform::ui::Modifier modifier, bool captureBackPresses,
                   std::shared_ptr<WebViewNavigator> navigator, Callback<> onCreated, Callback<> onDispose,
                   std::source_location site = std::source_location::current());

}  // namespace webview
