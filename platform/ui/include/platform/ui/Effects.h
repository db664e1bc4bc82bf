#pragma once
// Tasks tied to a place in the UI.
#include <functional>
#include <source_location>

#include "platform/coroutines/Task.h"
#include "platform/ui/Keys.h"

namespace platform::ui {

// The reason a place's tasks are cancelled with when the place leaves the UI.
inline constexpr const char* placeLeftReason = "The place left the UI";

// Starts `block()` on the main dispatcher once this place is applied; when the keys differ from the
// previous run's, cancels the running task and starts the new block; cancels it (with
// placeLeftReason) when the place leaves.
void EffectTask(Keys keys, std::function<coroutines::Task<void>()> block,
                    std::source_location site = std::source_location::current());

}  // namespace platform::ui
