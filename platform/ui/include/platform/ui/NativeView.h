#pragma once
// The native-view element: shows a platform view at the element's place and size.
#include <functional>
#include <memory>
#include <source_location>

#include "platform/ui/Modifier.h"
#include "platform/uikit/UIView.h"

namespace platform::ui {

// The factory runs once, while the UI applies the run in which the element entered; the view's
// frame then follows the element's bounds (0x0 without a fill modifier). When the element leaves,
// the view is taken out of the view hierarchy and then handed to the release callback of the run
// that created the element. Factories and callbacks of later runs are not used.
void NativeView(std::function<std::shared_ptr<uikit::UIView>()> factory, Modifier modifier,
               std::function<void(std::shared_ptr<uikit::UIView>)> onRelease,
               std::source_location site = std::source_location::current());

}  // namespace platform::ui
