#pragma once
// The UI module's entry for the app shell.
#include <memory>
#include <string>

#include "platform/uikit/UIViewController.h"

namespace webview {

// A new host view controller showing WebViewApp, each with a UI tree of its own; never null. The
// first call initialises the module's runtime on the calling (main) thread. GTK must be initialised.
std::shared_ptr<platform::uikit::UIViewController> MainViewController();

// "iOS".
std::string getPlatformName();

}  // namespace webview
