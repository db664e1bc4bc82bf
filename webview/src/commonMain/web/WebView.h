#pragma once
// The web view element: places one native web view, runs the navigator's commands on it and
// loads whatever content the state names.
#include <memory>
#include <source_location>

#include "platform/ui/Modifier.h"
#include "web/Callback.h"
#include "web/WebViewNavigator.h"
#include "web/WebViewState.h"

namespace webview {

// The callback the element's parameters default to: one shared instance, so it compares equal
// from run to run.
const Callback<>& doNothing();

void WebView(std::shared_ptr<WebViewState> state, platform::ui::Modifier modifier = {}, bool captureBackPresses = true,
             std::shared_ptr<WebViewNavigator> navigator = nullptr, Callback<> onCreated = doNothing(),
             Callback<> onDispose = doNothing(), std::source_location site = std::source_location::current());

}  // namespace webview
