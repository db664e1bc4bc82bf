#pragma once
// The GTK host: a view controller whose view draws the UI tree and holds its native views.
#include <functional>
#include <memory>

#include "platform/uikit/UIViewController.h"

namespace platform::ui {

// The view's widget composes the content as soon as the main loop runs, in a window or not, so the
// native views exist and the effects run before the window first draws. Frames run from the main
// context until the widget is realized, then on the next tick of GTK's frame clock whenever the UI
// asks for one; its allocation is the UI's size in dp (0×0 before the first allocation). The
// controller owns the composition: destroying it disposes the UI, releasing every native view.
// Main thread only.
std::shared_ptr<uikit::UIViewController> HostingViewController(std::function<void()> content);

}  // namespace platform::ui
