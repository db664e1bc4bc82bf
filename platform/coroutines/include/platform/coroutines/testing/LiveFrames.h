#pragma once
#include "platform/coroutines/detail/LiveFrames.h"

namespace platform::coroutines::testing {

// Coroutine frames of this runtime (tasks and launched roots) that currently exist.
inline long liveCoroutineFrames() { return detail::liveFrameCount.load(std::memory_order_relaxed); }

}  // namespace platform::coroutines::testing
