#include "LoadTimer.h"

#include <utility>

#include "platform/log/Guard.h"

namespace platform::webkit::gtk {
namespace {

// GLib counts in milliseconds, up to about 49 days; a longer time-out waits that long.
guint milliseconds(double seconds) {
    const double wanted = seconds * 1000.0;
    return wanted < static_cast<double>(G_MAXUINT) ? static_cast<guint>(wanted) : G_MAXUINT;
}

}  // namespace

LoadTimer::LoadTimer(std::function<void(NavigationID)> expired) : expired_(std::move(expired)) {}

LoadTimer::~LoadTimer() { disarm(); }

void LoadTimer::follow(const std::optional<TimeOut>& timeOut) {
    if (timeOut == armed_) return;
    disarm();
    armed_ = timeOut;
    if (!timeOut) return;
    source_ = g_timeout_add(milliseconds(timeOut->interval), [](gpointer data) -> gboolean {
        auto* self = static_cast<LoadTimer*>(data);
        self->source_ = 0;
        const auto navigation = std::exchange(self->armed_, std::nullopt)->id;
        // A copy: the call may destroy this timer.
        logging::reportingExceptions("load time-out", [expired = self->expired_, navigation] { expired(navigation); });
        return G_SOURCE_REMOVE;
    }, this);
}

void LoadTimer::disarm() {
    if (source_) g_source_remove(std::exchange(source_, 0));
    armed_.reset();
}

}  // namespace platform::webkit::gtk
