// A navigation is a queue of steps built when it begins; the queue is played one step per main-loop
// turn (or by advance()). A step is popped before it plays, so a report that makes the view start
// another navigation from inside a delegate callback finds a consistent queue. A new navigation or a
// stop replaces the queue with the old navigation's cancellation followed by the new steps.
#include "platform/webkit/testing/ScriptedEngine.h"

#include <algorithm>
#include <stdexcept>

#include <glib.h>

#include "platform/glib/Later.h"
#include "platform/log/Guard.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"
#include "platform/webkit/WKWebViewConfiguration.h"

namespace platform::webkit::testing {
namespace {

// Caps redirect hops: a page that redirects to itself records the first request plus 20 more, then
// the page reached is treated as final and commits even though it names a redirect.
constexpr int maxRedirects = 20;

// The error carries the URL the view falls back to, not the URL of the cancelled load.
std::shared_ptr<foundation::NSError> cancelledError(const std::string& url) {
    return foundation::NSError::errorWithDomain(
        foundation::NSURLErrorDomain, foundation::NSURLErrorCancelled,
        foundation::NSDictionary::dictionaryWithDictionary(
            {{foundation::NSLocalizedDescriptionKey, std::make_shared<foundation::NSString>("cancelled")},
             {foundation::NSURLErrorFailingURLStringErrorKey, std::make_shared<foundation::NSString>(url)}}));
}

}  // namespace

ScriptedWeb::ScriptedWeb() = default;

// An empty chosen factory makes makeWebEngine fall back to the system's. Engines made by this web
// keep a reference to it, so they must be gone before it is.
ScriptedWeb::~ScriptedWeb() { setWebEngineFactory({}); }

void ScriptedWeb::install() {
    setWebEngineFactory([this](const WKWebViewConfiguration& configuration) {
        return std::make_unique<ScriptedEngine>(*this, configuration.allowsInlineMediaPlayback());
    });
}

void ScriptedWeb::addPage(const std::string& url, ScriptedPage page) { pages_[url] = std::move(page); }

void ScriptedWeb::addScript(const std::string& script, ScriptResult result) { scripts_[script] = std::move(result); }

void ScriptedWeb::setAutoplay(bool autoplay) {
    autoplay_ = autoplay;
    // Turning autoplay on schedules every engine's waiting steps; turning it off removes no source
    // that is already scheduled.
    for (auto* engine : engines_) engine->scheduleSteps();
}

const ScriptedPage& ScriptedWeb::pageFor(const std::string& url) const {
    // One shared default for every unknown URL: no title, no redirect, one progress step of 0.5,
    // no failure.
    static const ScriptedPage untitled;
    auto found = pages_.find(url);
    return found == pages_.end() ? untitled : found->second;
}

ScriptResult ScriptedWeb::resultFor(const std::string& script) const {
    auto found = scripts_.find(script);
    // Returned by value, so the caller keeps the result as it stood when asked.
    return found == scripts_.end() ? ScriptResult{} : found->second;
}

ScriptedEngine::ScriptedEngine(ScriptedWeb& web, bool allowsInlineMediaPlayback)
    : web_(web), allowsInlineMediaPlayback_(allowsInlineMediaPlayback) {
    web_.engines_.push_back(this);
}

ScriptedEngine::~ScriptedEngine() {
    // The idle source holds this engine as a raw pointer with no destroy notifier, so it is
    // removed here before the engine goes away.
    if (stepSource_) g_source_remove(stepSource_);
    std::erase(web_.engines_, this);
}

NavigationID ScriptedEngine::loadRequest(const foundation::NSURLRequest& request) {
    auto url = request.URL() ? request.URL()->description() : std::string();
    web_.calls_.push_back("loadRequest " + url);
    RecordedRequest recorded{url, request.HTTPMethod(), request.allHTTPHeaderFields(), {}, userAgent()};
    if (const auto& body = request.HTTPBody()) recorded.body.assign(body->data().begin(), body->data().end());
    return begin(std::move(recorded), HistoryChange::Push);
}

NavigationID ScriptedEngine::loadHTMLString(const std::string&, const std::shared_ptr<foundation::NSURL>& baseURL) {
    // The HTML text is ignored: only the base URL decides what is reported and whether history
    // grows.
    web_.calls_.push_back("loadHTMLString " + (baseURL ? baseURL->description() : std::string("nil")));
    // The page comes from memory: nothing reaches the network, and without a base there is no history item.
    return begin(requestTo(baseURL ? baseURL->description() : "about:blank"),
                 baseURL ? HistoryChange::Push : HistoryChange::Keep, -1, false);
}

NavigationID ScriptedEngine::goBack() {
    web_.calls_.push_back("goBack");
    // The call is recorded even when there is nothing behind, but no request is recorded and 0 is
    // returned.
    if (historyIndex_ <= 0) return 0;
    // Back and forward issue a fresh GET to the stored URL with the current user agent; the target
    // index is fixed now and applied at commit.
    return begin(requestTo(history_[historyIndex_ - 1].url), HistoryChange::MoveTo, historyIndex_ - 1);
}

NavigationID ScriptedEngine::goForward() {
    web_.calls_.push_back("goForward");
    if (historyIndex_ < 0 || historyIndex_ + 1 >= static_cast<int>(history_.size())) return 0;
    return begin(requestTo(history_[historyIndex_ + 1].url), HistoryChange::MoveTo, historyIndex_ + 1);
}

NavigationID ScriptedEngine::reload() {
    web_.calls_.push_back("reload");
    if (historyIndex_ < 0) return 0;
    // Reload replays the stored method, headers and body but with the current user agent: a POST
    // sent as Agent/2 and reloaded after the agent was cleared goes out again with the default
    // agent.
    auto request = history_[historyIndex_];
    request.userAgent = userAgent();
    return begin(std::move(request), HistoryChange::Keep);
}

void ScriptedEngine::stopLoading() {
    web_.calls_.push_back("stopLoading");
    cancelCurrent();
    // cancelCurrent only queues the cancellation report, so a source must be scheduled to play it.
    scheduleSteps();
}

void ScriptedEngine::evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) {
    web_.calls_.push_back("evaluateJavaScript " + script);
    // The result is looked up now, so an addScript made after this call does not change the
    // answer, which arrives on a later turn.
    glib::runLater(logging::guarded("deferred work", [completion = std::move(completion), result = web_.resultFor(script)] {
        completion(result.result, result.error);
    }));
}

void ScriptedEngine::setCustomUserAgent(const std::optional<std::string>& userAgent) {
    web_.calls_.push_back("setCustomUserAgent " + userAgent.value_or("nil"));
    // Only later requests use it, because the user agent is read when a navigation begins.
    customUserAgent_ = userAgent;
}

void ScriptedEngine::setAllowsBackForwardNavigationGestures(bool allows) {
    web_.calls_.push_back(std::string("setAllowsBackForwardNavigationGestures ") + (allows ? "true" : "false"));
    allowsBackForwardNavigationGestures_ = allows;
}

bool ScriptedEngine::advance() {
    if (steps_.empty()) return false;
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step();
    return true;
}

std::vector<std::string> ScriptedEngine::history() const {
    std::vector<std::string> urls;
    for (const auto& entry : history_) urls.push_back(entry.url);
    return urls;
}

NavigationID ScriptedEngine::begin(RecordedRequest request, HistoryChange change, int historyTarget,
                                   bool reachesNetwork) {
    // The id is taken before the old navigation is cancelled, so ids only grow; the view relies on
    // that order to drop loads replaced before they started.
    auto navigation = ++lastNavigation_;
    cancelCurrent();
    current_ = navigation;
    // Recorded when the load begins, so even a load replaced before it starts appears in
    // requests().
    if (reachesNetwork) web_.requests_.push_back(request);
    queueNavigation(navigation, std::move(request), change, historyTarget);
    return navigation;
}

void ScriptedEngine::queueNavigation(NavigationID navigation, RecordedRequest request, HistoryChange change,
                                     int historyTarget) {
    steps_.push_back([this, navigation, url = request.url] {
        // started_ is set only when this step plays, so a load cancelled before then ends
        // silently.
        started_ = true;
        if (auto* client = this->client()) {
            client->didStartProvisionalNavigation(navigation);
            client->didChangeURL(url);
            client->didChangeEstimatedProgress(0.1);
        }
    });
    // A pointer, because each redirect moves to another page held by the web's map or the shared
    // default.
    const ScriptedPage* page = &web_.pageFor(request.url);
    for (int redirects = 0; page->redirectTo && redirects < maxRedirects; ++redirects) {
        request.url = *page->redirectTo;
        // Each hop is another request with the same method, headers, body and user agent.
        web_.requests_.push_back(request);
        steps_.push_back([this, url = request.url] {
            if (auto* client = this->client()) client->didChangeURL(url);
        });
        page = &web_.pageFor(request.url);
    }
    if (page->failBeforeCommit) {
        steps_.push_back([this, navigation, error = page->failBeforeCommit] {
            // end() runs before the reports, so a delegate that starts another load from its
            // callback does not get this one cancelled as well.
            end();
            if (auto* client = this->client()) {
                // The URL reverts to the current history entry, or to an empty string before any
                // commit.
                client->didChangeURL(historyIndex_ >= 0 ? history_[historyIndex_].url : std::string());
                client->didChangeEstimatedProgress(1.0);
                client->didFailProvisionalNavigation(navigation, error);
            }
        });
        scheduleSteps();
        return;
    }
    steps_.push_back([this, navigation, request, change, historyTarget] { commit(navigation, request, change, historyTarget); });
    for (double progress : page->progressSteps)
        steps_.push_back([this, progress] {
            if (auto* client = this->client()) client->didChangeEstimatedProgress(progress);
        });
    // A failure after commit skips the title and finish steps.
    if (page->failAfterCommit) {
        steps_.push_back([this, navigation, error = page->failAfterCommit] {
            end();
            if (auto* client = this->client()) {
                client->didChangeEstimatedProgress(1.0);
                client->didFailNavigation(navigation, error);
            }
        });
        scheduleSteps();
        return;
    }
    steps_.push_back([this, title = page->title.value_or("")] {
        if (auto* client = this->client()) {
            client->didChangeEstimatedProgress(1.0);
            client->didChangeTitle(title);
        }
    });
    steps_.push_back([this, navigation] {
        end();
        if (auto* client = this->client()) client->didFinishNavigation(navigation);
    });
    scheduleSteps();
}

void ScriptedEngine::commit(NavigationID navigation, const RecordedRequest& request, HistoryChange change, int historyTarget) {
    committed_ = true;
    switch (change) {
    case HistoryChange::Push:
        // Pushing drops the entries ahead of the current one: history [1, 2, 3] at index 0 plus a
        // new page becomes [1, 4] at index 1.
        history_.resize(historyIndex_ + 1);
        history_.push_back(request);
        historyIndex_ = static_cast<int>(history_.size()) - 1;
        break;
    case HistoryChange::MoveTo:
        historyIndex_ = historyTarget;
        break;
    case HistoryChange::Keep:
        break;
    }
    if (auto* client = this->client()) {
        client->didCommitNavigation(navigation);
        // At index 0 of two entries this reports canGoBack false and canGoForward true.
        client->didChangeBackForward(historyIndex_ > 0, historyIndex_ + 1 < static_cast<int>(history_.size()));
    }
}

void ScriptedEngine::cancelCurrent() {
    if (current_ == 0) return;
    // The current navigation's remaining steps are dropped; its state is captured before end()
    // resets it.
    steps_.clear();
    auto navigation = current_;
    auto started = started_;
    auto committed = committed_;
    end();
    // A navigation whose start was never reported ends without a word.
    if (!started) return;
    // The report names the page the view returns to: the current history entry, or an empty URL
    // before any commit.
    auto url = history_.empty() || historyIndex_ < 0 ? std::string() : history_[historyIndex_].url;
    // Queued rather than played, so the cancellation arrives on a later turn, ahead of the next
    // navigation's steps.
    steps_.push_back([this, navigation, committed, url] {
        auto error = cancelledError(url);
        if (auto* client = this->client()) {
            if (committed) {
                client->didFailNavigation(navigation, error);
            } else {
                client->didChangeURL(url);
                client->didFailProvisionalNavigation(navigation, error);
            }
        }
    });
}

void ScriptedEngine::end() {
    current_ = 0;
    started_ = false;
    committed_ = false;
}

void ScriptedEngine::scheduleSteps() {
    // At most one idle source per engine, and none while autoplay is off or nothing is queued.
    if (!web_.autoplay_ || steps_.empty() || stepSource_) return;
    stepSource_ = g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* engine = static_cast<ScriptedEngine*>(data);
            // A weak copy taken before the step, checked after it without touching the engine.
            std::weak_ptr<const int> alive = engine->lifetime_;
            logging::reportingExceptions("scripted engine step", [engine] { engine->advance(); });
            // The step may have made a delegate drop the view, and the engine with it.
            if (alive.expired()) return G_SOURCE_REMOVE;
            // The source stays while steps remain, playing one per main-loop turn.
            if (engine->web_.autoplay_ && !engine->steps_.empty()) return G_SOURCE_CONTINUE;
            // Cleared so a later scheduleSteps can add a new source.
            engine->stepSource_ = 0;
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

RecordedRequest ScriptedEngine::requestTo(const std::string& url) const { return {url, "GET", {}, {}, userAgent()}; }

std::string ScriptedEngine::userAgent() const { return customUserAgent_.value_or(ScriptedWeb::defaultUserAgent); }

}  // namespace platform::webkit::testing
