#pragma once
// Runs work on a later turn of the default GLib main context.
#include <functional>

namespace platform::webkit {

void runOnMainLoopSoon(std::function<void()> work);

}  // namespace platform::webkit
