#pragma once
// A deterministic engine for tests. A test describes pages by URL and script results by text in a
// ScriptedWeb, installs it as the engine factory, and pumps the GLib main loop: every navigation then
// plays one step per main-loop turn (start, redirect, commit, each progress value, title, finish or a
// failure). With autoplay off the test plays the steps itself with ScriptedEngine::advance().
// Everything asked of the engines is recorded in order: calls as text ("loadRequest https://x/",
// "goBack", "setCustomUserAgent nil", …) and each request that would reach the network.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/webkit/WebEngine.h"

namespace platform::webkit::testing {

struct ScriptedPage {
    // The title announced after commit (nullopt: the page has none, announced as "").
    std::optional<std::string> title{};
    // A server redirect before commit: the navigation continues at this URL (which may be a page too).
    std::optional<std::string> redirectTo{};
    // Progress announced after commit, one value per step; 1.0 is always announced last.
    std::vector<double> progressSteps{0.5};
    std::shared_ptr<foundation::NSError> failBeforeCommit{};
    std::shared_ptr<foundation::NSError> failAfterCommit{};
};

struct RecordedRequest {
    std::string url;
    std::string method;
    std::map<std::string, std::string> headers;
    std::string body;  // the body's bytes
    std::string userAgent;
    bool operator==(const RecordedRequest&) const = default;
};

struct ScriptResult {
    foundation::id result{};
    std::shared_ptr<foundation::NSError> error{};
};

class ScriptedEngine;

class ScriptedWeb {
public:
    // The user agent of an engine without a custom one.
    static constexpr const char* defaultUserAgent = "Mozilla/5.0 (X11; Linux x86_64) ScriptedEngine";

    ScriptedWeb();
    ~ScriptedWeb();  // restores the default engine factory
    ScriptedWeb(const ScriptedWeb&) = delete;
    ScriptedWeb& operator=(const ScriptedWeb&) = delete;

    // Makes web views created from now on use engines of this web.
    void install();

    // A URL without a page loads as an untitled page.
    void addPage(const std::string& url, ScriptedPage page);
    // A script without a result completes with no result and no error.
    void addScript(const std::string& script, ScriptResult result);

    // Off: steps wait for ScriptedEngine::advance(). On by default.
    void setAutoplay(bool autoplay);
    bool autoplay() const { return autoplay_; }

    const std::vector<std::string>& calls() const { return calls_; }
    const std::vector<RecordedRequest>& requests() const { return requests_; }
    // The engines alive, in creation order.
    const std::vector<ScriptedEngine*>& engines() const { return engines_; }

private:
    friend class ScriptedEngine;
    const ScriptedPage& pageFor(const std::string& url) const;
    ScriptResult resultFor(const std::string& script) const;

    std::map<std::string, ScriptedPage> pages_;
    std::map<std::string, ScriptResult> scripts_;
    std::vector<std::string> calls_;
    std::vector<RecordedRequest> requests_;
    std::vector<ScriptedEngine*> engines_;
    bool autoplay_ = true;
};

class ScriptedEngine : public WebEngine {
public:
    ScriptedEngine(ScriptedWeb& web, bool allowsInlineMediaPlayback);
    ~ScriptedEngine() override;

    NavigationID loadRequest(const foundation::NSURLRequest& request) override;
    NavigationID loadHTMLString(const std::string& html, const std::shared_ptr<foundation::NSURL>& baseURL) override;
    NavigationID goBack() override;
    NavigationID goForward() override;
    NavigationID reload() override;
    void stopLoading() override;
    void evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) override;
    void setCustomUserAgent(const std::optional<std::string>& userAgent) override;
    void setAllowsBackForwardNavigationGestures(bool allows) override;
    _GtkWidget* widget() const override { return nullptr; }

    // Plays the next step of the current navigation; false when there is none.
    bool advance();
    bool isLoading() const { return !steps_.empty(); }

    bool allowsInlineMediaPlayback() const { return allowsInlineMediaPlayback_; }
    bool allowsBackForwardNavigationGestures() const { return allowsBackForwardNavigationGestures_; }
    const std::optional<std::string>& customUserAgent() const { return customUserAgent_; }
    // The committed URLs, oldest first, and the index of the current one (-1 before the first).
    std::vector<std::string> history() const;
    int historyIndex() const { return historyIndex_; }

private:
    friend class ScriptedWeb;
    using Step = std::function<void()>;
    enum class HistoryChange { Push, Keep, MoveTo };

    NavigationID begin(RecordedRequest request, HistoryChange change, int historyTarget = -1, bool reachesNetwork = true);
    void queueNavigation(NavigationID navigation, RecordedRequest request, HistoryChange change, int historyTarget);
    void cancelCurrent();
    void commit(NavigationID navigation, const RecordedRequest& request, HistoryChange change, int historyTarget);
    void end();
    void scheduleSteps();
    RecordedRequest requestTo(const std::string& url) const;
    std::string userAgent() const;

    ScriptedWeb& web_;
    bool allowsInlineMediaPlayback_;
    bool allowsBackForwardNavigationGestures_ = false;
    std::optional<std::string> customUserAgent_;
    // Each entry keeps the request that loaded it, for reloads.
    std::vector<RecordedRequest> history_;
    int historyIndex_ = -1;

    NavigationID lastNavigation_ = 0;
    NavigationID current_ = 0;
    bool started_ = false;
    bool committed_ = false;
    std::deque<Step> steps_;
    unsigned stepSource_ = 0;
    // Expires with the engine: the step source learns whether the step it played destroyed it.
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
};

}  // namespace platform::webkit::testing
