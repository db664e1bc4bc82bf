/*
 * Waits out a duration on GLib's default main context: a one-shot timeout source wakes the
 * awaiter's suspension when due, and cancelling the job destroys the timer before the resumption
 * is posted.
 */
#include "platform/coroutines/Cancellation.h"

namespace platform::coroutines::detail {

DelayAwaiter::~DelayAwaiter() { stopTimer(); }

void DelayAwaiter::start(std::coroutine_handle<> coroutine, CoroutineContext& context) {
    // Negative durations clamp to 0, e.g. -5ms becomes a timer due on the next iteration.
    timer_.reset(g_timeout_source_new(static_cast<guint>(std::max<std::chrono::milliseconds::rep>(duration_.count(), 0))));
    g_source_set_callback(
        timer_.get(),
        [](gpointer self) -> gboolean {
            static_cast<DelayAwaiter*>(self)->suspension_.wake();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_attach(timer_.get(), g_main_context_default());
    // The source can only fire from a later main-context iteration, so begin has run before the
    // callback can call wake.
    suspension_.begin(coroutine, context, [this] { stopTimer(); });
}

void DelayAwaiter::stopTimer() {
    if (!timer_) return;
    g_source_destroy(timer_.get());
    timer_.reset();
}

}  // namespace platform::coroutines::detail
