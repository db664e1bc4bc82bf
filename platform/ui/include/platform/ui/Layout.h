#pragma once
#include <functional>
#include <source_location>

#include "platform/ui/Modifier.h"

namespace platform::ui {

// Stacks its children from the top, each at the leading edge; each child may take the full width
// and the height the earlier ones left. The content is a restartable scope.
void Column(Modifier modifier, std::function<void()> content,
            std::source_location site = std::source_location::current());

}  // namespace platform::ui
