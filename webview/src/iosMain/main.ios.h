#pragma once
// The UI module's entry for the app shell.
#include <memory>
#include <string>

#include "platform/uikit/UIViewController.h"

namespace webview {

// A new host view controller showing WebViewApp, each with a UI tree of its own; never null. Call it
// on the main thread, with GTK initialised. The module has no runtime of its own to start: the web
// engine and the trust in a development certificate are the system's, started with the app.
std::shared_ptr<platform::uikit::UIViewController> MainViewController();

// "iOS".
std::string getPlatformName();

}  // namespace webview
