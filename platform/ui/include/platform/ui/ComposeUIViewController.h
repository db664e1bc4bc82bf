#pragma once
// The GTK host: a view controller whose view draws the UI tree and holds its native views.
#include <functional>
#include <memory>

#include "platform/uikit/UIViewController.h"

namespace platform::ui {

// The view's widget composes the content once it is realized and runs a frame on the next tick of
// GTK's frame clock whenever the UI asks for one; its allocation is the UI's size in dp. The
// controller owns the composition: destroying it disposes the UI, releasing every native view.
// Main thread only.
std::shared_ptr<uikit::UIViewController> ComposeUIViewController(std::function<void()> content);

}  // namespace platform::ui
