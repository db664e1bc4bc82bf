/*
 * Runs scripts in a web view and gives each completion one answer: WebKit's converted result, or
 * the web-content-process-terminated error when the process ends first. Each evaluation is
 * numbered and its completion kept in the Book under that number; whichever answer comes first
 * takes it out, and any later answer finds nothing. The Book is shared with each pending WebKit
 * call through a Call, so a callback that arrives after ScriptRuns is gone still finds it.
 * webProcessEnded and webProcessComing switch evaluate between refusing scripts and running them.
 */
#include "ScriptRuns.h"

#include <cstdint>
#include <map>
#include <utility>

#include "ErrorMapping.h"
#include "ScriptResult.h"
#include "platform/glib/Later.h"
#include "platform/log/Guard.h"

namespace platform::webkit::gtk {

using Completion = WebEngine::JavaScriptCompletion;

struct ScriptRuns::Book : std::enable_shared_from_this<Book> {
    // Runs are numbered from 1 and no number is reused, so a late answer cannot reach a newer
    // run's completion.
    std::uint64_t lastRun = 0;
    std::map<std::uint64_t, Completion> pending;
    // Set between webProcessEnded and webProcessComing; evaluate refuses scripts meanwhile.
    bool webProcessGone = false;

    Completion take(std::uint64_t run) {
        auto found = pending.find(run);
        // The run was already answered by the other path, so answer does nothing.
        if (found == pending.end()) return nullptr;
        auto completion = std::move(found->second);
        pending.erase(found);
        return completion;
    }
    void answer(std::uint64_t run, const ScriptOutcome& outcome) {
        if (auto completion = take(run))
            logging::reportingExceptions("script completion", [&] { completion(outcome.result, outcome.error); });
    }
    void answerLater(std::uint64_t run, std::shared_ptr<ScriptOutcome> outcome);
};

namespace {

void completeLater(Completion completion, std::shared_ptr<foundation::NSError> error) {
    glib::runLater(logging::guarded("script completion", [completion = std::move(completion), error = std::move(error)] {
        completion(nullptr, error);
    }));
}

}  // namespace

void ScriptRuns::Book::answerLater(std::uint64_t run, std::shared_ptr<ScriptOutcome> outcome) {
    // Idle priority queues this behind pending events of higher priority; if the process's end
    // runs first, it answers the run with the termination error, and this then finds nothing.
    glib::runLater(logging::guarded("script completion",
                                    [book = shared_from_this(), run, outcome = std::move(outcome)] { book->answer(run, *outcome); }),
                   G_PRIORITY_DEFAULT_IDLE);
}

// One WebKit call under way.
struct ScriptRuns::Call {
    std::shared_ptr<Book> book;
    std::uint64_t run;
};

ScriptRuns::ScriptRuns(WebKitWebView* view)
    : view_(view), cancellable_(glib::adopt(g_cancellable_new())), book_(std::make_shared<Book>()) {}

ScriptRuns::~ScriptRuns() {
    webProcessEnded();
    // Cancelled after webProcessEnded, so the callbacks of the cancelled calls find their runs
    // already answered.
    g_cancellable_cancel(cancellable_.get());
}

void ScriptRuns::evaluate(const std::string& script, Completion completion) {
    // The refusal also comes later on the main loop, never inside evaluate.
    if (book_->webProcessGone) return completeLater(std::move(completion), webContentProcessTerminatedError());
    const auto run = ++book_->lastRun;
    book_->pending.emplace(run, std::move(completion));
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, cancellable_.get(),
        [](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            GError* rawError = nullptr;
            auto value = glib::adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &rawError));
            glib::Owned<GError> error(rawError);
            auto outcome = std::make_shared<ScriptOutcome>(scriptOutcome(value.get(), error.get()));
            // WebKit gives the scripts of a web process that ended this answer too, maybe before it
            // tells of the end: the answer waits a turn for the end to be known.
            if (g_error_matches(error.get(), WEBKIT_JAVASCRIPT_ERROR, WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT))
                return call->book->answerLater(call->run, std::move(outcome));
            call->book->answer(call->run, *outcome);
        },
        new Call{book_, run});
}

bool ScriptRuns::pending() const { return !book_->pending.empty(); }

void ScriptRuns::webProcessEnded() {
    book_->webProcessGone = true;
    // pending is emptied before any completion is queued, so a WebKit answer that comes later
    // finds nothing.
    for (auto& [run, completion] : std::exchange(book_->pending, {}))
        completeLater(std::move(completion), webContentProcessTerminatedError());
}

// From here, evaluate sends scripts again; runs already answered with the termination error stay
// answered.
void ScriptRuns::webProcessComing() { book_->webProcessGone = false; }

}  // namespace platform::webkit::gtk
