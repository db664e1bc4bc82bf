#pragma once
// The one timer of a view's navigation time-outs: it follows the tracker's time-out of the open
// navigation, armed anew whenever that changes (another navigation, or a sign of progress), and
// tells when it runs out.
#include <functional>
#include <optional>

#include <glib.h>

#include "NavigationTracker.h"

namespace platform::webkit::gtk {

class LoadTimer {
public:
    // `expired` runs on the main loop with the navigation whose time-out ran out; the timer is
    // disarmed by then, and `expired` may destroy it.
    explicit LoadTimer(std::function<void(NavigationID)> expired);
    ~LoadTimer();
    LoadTimer(const LoadTimer&) = delete;
    LoadTimer& operator=(const LoadTimer&) = delete;

    // Arms the timer for `timeOut` unless it is already armed for it; none disarms it.
    void follow(const std::optional<TimeOut>& timeOut);

private:
    void disarm();

    std::function<void(NavigationID)> expired_;
    std::optional<TimeOut> armed_;
    guint source_ = 0;
};

}  // namespace platform::webkit::gtk
