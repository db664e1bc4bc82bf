#pragma once
#include <source_location>

#include "platform/ui/Modifier.h"

namespace platform::ui {

// A determinate bar, 4 dp high and 240 dp wide unless a modifier widens it: the track in the
// theme's primary colour at alpha 0.24, and over it the primary colour from the leading edge for the
// progress clamped to 0..1 (NaN shows nothing filled). Square ends.
void ProgressBar(float progress, Modifier modifier = {},
                             std::source_location site = std::source_location::current());

}  // namespace platform::ui
