#pragma once
// Drives GLib's default main context from tests.
#include <chrono>
#include <functional>

namespace platform::coroutines::testing {

// Iterates without blocking until nothing is pending; timeouts not yet due are not waited for.
void runUntilIdle();
// Iterates, blocking, until the condition holds or the time-out passes; returns the condition.
bool runUntil(std::function<bool()> condition, std::chrono::milliseconds timeout);

}  // namespace platform::coroutines::testing
