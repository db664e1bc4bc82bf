#pragma once
// Runs work on a later turn of the default main context: never inside the call, even when it is made
// from the loop itself (as g_main_context_invoke would be). The source owns the work and destroys it
// once it has run, or unrun when the source is removed first. An exception cannot unwind through
// GLib's C frames, so only work that cannot throw is taken: code that may throw goes through a guard
// first (platform/log's logging::guarded).
#include <memory>
#include <type_traits>
#include <utility>

#include <glib.h>

namespace platform::glib {

// The source's id: removing the source destroys the work unrun.
template <class Work>
    requires std::is_nothrow_invocable_v<Work&>
guint runLater(Work work, int priority = G_PRIORITY_DEFAULT) {
    return g_idle_add_full(
        priority,
        [](gpointer data) -> gboolean {
            (*static_cast<Work*>(data))();
            return G_SOURCE_REMOVE;
        },
        std::make_unique<Work>(std::move(work)).release(), [](gpointer data) { std::unique_ptr<Work>(static_cast<Work*>(data)); });
}

}  // namespace platform::glib
