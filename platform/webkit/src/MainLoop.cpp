#include "MainLoop.h"

#include <memory>

#include <glib.h>

#include "platform/log/Guard.h"

namespace platform::webkit {

void runOnMainLoopSoon(std::function<void()> work) {
    using Work = std::function<void()>;
    // An idle source, not g_main_context_invoke: invoke runs inline when called from the loop itself.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            logging::reportingExceptions("deferred work", *static_cast<Work*>(data));
            return G_SOURCE_REMOVE;
        },
        std::make_unique<Work>(std::move(work)).release(), [](gpointer data) { std::unique_ptr<Work>(static_cast<Work*>(data)); });
}

}  // namespace platform::webkit
