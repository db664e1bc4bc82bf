#pragma once
// Runs code called back from C (GLib signals, sources, async completions): an exception must not
// unwind through C frames, so one that escapes is logged at Error and stops there.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "platform/log/Log.h"

namespace platform::logging {

template <class F>
void reportingExceptions(std::string_view where, F&& body) noexcept {
    try {
        std::forward<F>(body)();
    } catch (const std::exception& error) {
        log().e([&] { return std::string(where) + " failed: " + error.what(); });
    } catch (...) {
        log().e([&] { return std::string(where) + " failed with a non-standard exception"; });
    }
}

// `body` as work that cannot throw, for GLib to run later (glib::runLater): run under
// reportingExceptions.
template <class F>
auto guarded(std::string_view where, F body) {
    return [where = std::string(where), body = std::move(body)]() mutable noexcept { reportingExceptions(where, body); };
}

}  // namespace platform::logging
