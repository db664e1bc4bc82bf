/*
 * Drives the default main context for tests, either until nothing is ready or until a condition
 * holds, bounded by a one-shot timer.
 */
#include "platform/coroutines/testing/RunLoop.h"

#include <glib.h>

#include "platform/glib/Owned.h"

namespace platform::coroutines::testing {

void runUntilIdle() {
    // Each non-blocking iteration returns whether it dispatched anything.
    while (g_main_context_iteration(g_main_context_default(), FALSE)) {
    }
}

bool runUntil(std::function<bool()> condition, std::chrono::milliseconds timeout) {
    bool timedOut = false;
    // The timer makes sure the blocking iteration below wakes by the deadline.
    glib::Owned<GSource> timer(g_timeout_source_new(static_cast<guint>(timeout.count())));
    g_source_set_callback(
        timer.get(),
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timedOut, nullptr);
    g_source_attach(timer.get(), g_main_context_default());
    while (!condition() && !timedOut) g_main_context_iteration(g_main_context_default(), TRUE);
    // Destroyed before returning, so the callback cannot write to timedOut after it goes out of
    // scope.
    g_source_destroy(timer.get());
    // Checked again, so a condition met in the same iteration as the timeout still reports true.
    return condition();
}

}  // namespace platform::coroutines::testing
