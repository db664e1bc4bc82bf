// The view mirrors what its engine reports. Two guards keep the delegate's contract whatever the
// engine does: a navigation's phases reach the delegate only in order (start, commit, then finish or
// a failure) and nothing after its end; and values are announced only when they change.
#include "platform/webkit/WKWebView.h"

#include "WebEngineFactory.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/glib/Later.h"
#include "platform/log/Guard.h"
#include "platform/log/Log.h"

namespace platform::webkit {

using foundation::NSError;
using foundation::NSNumber;
using foundation::NSString;
using foundation::NSURL;

// A null configuration means a default one. The engine comes from whichever factory is current at
// this moment, so a factory must be set before the view is created; with none, makeWebEngine
// throws std::logic_error and no view is made.
std::shared_ptr<WKWebView> WKWebView::initWithFrame(uikit::CGRect frame,
                                                    const std::shared_ptr<WKWebViewConfiguration>& configuration) {
    auto settings = configuration ? configuration : WKWebViewConfiguration::init();
    return std::make_shared<WKWebView>(frame, *settings, makeWebEngine(*settings));
}

// The view keeps its own copy of the configuration, so later changes to the caller's object do not
// reach it.
WKWebView::WKWebView(uikit::CGRect frame, const WKWebViewConfiguration& configuration, std::unique_ptr<WebEngine> engine)
    : UIView(frame), configuration_(configuration.copy()), engine_(std::move(engine)) {
    engine_->setClient(this);
    setWidget(engine_->widget());
}

// The client is cleared before engine_ is destroyed with the other members, so nothing the engine
// does from now on, including during its own destruction, reaches a half-destroyed view.
WKWebView::~WKWebView() { engine_->setClient(nullptr); }

std::shared_ptr<WKNavigation> WKWebView::loadRequest(const std::shared_ptr<foundation::NSURLRequest>& request) {
    // A null request returns nil without calling the engine, so nothing is recorded or loaded.
    if (!request) return nullptr;
    return navigate([&](WebEngine& engine) { return engine.loadRequest(*request); });
}

std::shared_ptr<WKNavigation> WKWebView::loadHTMLString(const std::string& html, const std::shared_ptr<NSURL>& baseURL) {
    return navigate([&](WebEngine& engine) { return engine.loadHTMLString(html, baseURL); });
}

std::shared_ptr<WKNavigation> WKWebView::goBack() {
    return navigate([](WebEngine& engine) { return engine.goBack(); });
}

std::shared_ptr<WKNavigation> WKWebView::goForward() {
    return navigate([](WebEngine& engine) { return engine.goForward(); });
}

std::shared_ptr<WKNavigation> WKWebView::reload() {
    return navigate([](WebEngine& engine) { return engine.reload(); });
}

void WKWebView::stopLoading() {
    // If the view is owned by a shared_ptr, this strong reference keeps it alive through the
    // engine call even when a delegate reached from inside that call drops every other reference.
    const auto keptUntilReturned = weak_from_this().lock();
    engine_->stopLoading();
}

// An engine that starts nothing returns 0, which navigationFor turns into nil; any other id gets
// the navigation object that the later reports will carry.
std::shared_ptr<WKNavigation> WKWebView::navigate(const std::function<NavigationID(WebEngine&)>& call) {
    const auto keptUntilReturned = weak_from_this().lock();
    return navigationFor(call(*engine_));
}

void WKWebView::evaluateJavaScript(const std::string& script, WebEngine::JavaScriptCompletion completionHandler) {
    // Shared between this call and the engine's callback: called keeps only the first answer, and
    // returned tells whether this method has come back yet.
    struct Pending {
        WebEngine::JavaScriptCompletion handler;
        bool called = false;
        bool returned = false;
    };
    auto pending = std::make_shared<Pending>(Pending{std::move(completionHandler)});
    engine_->evaluateJavaScript(script, [pending](foundation::id result, std::shared_ptr<NSError> error) {
        if (pending->called) return;
        pending->called = true;
        if (!pending->handler) return;
        // If the answer comes after evaluateJavaScript returned, the handler runs at once. If it
        // comes from inside the engine call, the handler moves into work for a later main-loop
        // turn, so callers always see the answer after the call returns.
        if (pending->returned) {
            pending->handler(std::move(result), std::move(error));
            return;
        }
        glib::runLater(logging::guarded("deferred work", [handler = std::move(pending->handler), result, error] { handler(result, error); }));
    });
    // Set only after the engine call, so an answer given synchronously above is seen as early and
    // is deferred.
    pending->returned = true;
}

void WKWebView::setCustomUserAgent(std::optional<std::string> userAgent) {
    customUserAgent_ = std::move(userAgent);
    engine_->setCustomUserAgent(customUserAgent_);
}

void WKWebView::setAllowsBackForwardNavigationGestures(bool allows) {
    allowsBackForwardNavigationGestures_ = allows;
    engine_->setAllowsBackForwardNavigationGestures(allows);
}

std::shared_ptr<WKNavigation> WKWebView::navigationFor(NavigationID navigation) {
    if (navigation == 0) return nullptr;
    // try_emplace keeps an existing entry, so the id the engine returned and its later start
    // report share one WKNavigation; a start the view never asked for gets a fresh entry here.
    auto [entry, added] = navigations_.try_emplace(navigation, Navigation{nullptr, Phase::Requested});
    if (added) entry->second.object = std::make_shared<WKNavigation>();
    return entry->second.object;
}

// Returns the entry only when it is in the expected phase; a report for an unknown or already
// ended id, or one that skips a phase, is logged and dropped.
WKWebView::Navigation* WKWebView::tracked(NavigationID navigation, Phase expected) {
    auto found = navigations_.find(navigation);
    if (found == navigations_.end() || found->second.phase != expected) {
        logging::log().w([navigation] { return "web view: dropped an out-of-order report of navigation " + std::to_string(navigation); });
        return nullptr;
    }
    return &found->second;
}

void WKWebView::didStartProvisionalNavigation(NavigationID navigation) {
    auto object = navigationFor(navigation);
    auto* entry = tracked(navigation, Phase::Requested);
    if (!entry) return;
    entry->phase = Phase::Provisional;
    // Earlier loads that never started were replaced before they began: none will be reported.
    std::erase_if(navigations_, [navigation](const auto& tracked) {
        return tracked.first < navigation && tracked.second.phase == Phase::Requested;
    });
    if (auto delegate = navigationDelegate_.lock()) delegate->webViewDidStartProvisionalNavigation(*this, object);
}

void WKWebView::didCommitNavigation(NavigationID navigation) {
    auto* entry = tracked(navigation, Phase::Provisional);
    if (!entry) return;
    entry->phase = Phase::Committed;
    auto object = entry->object;
    if (auto delegate = navigationDelegate_.lock()) delegate->webViewDidCommitNavigation(*this, object);
}

void WKWebView::didFinishNavigation(NavigationID navigation) {
    auto* entry = tracked(navigation, Phase::Committed);
    if (!entry) return;
    auto object = entry->object;
    // The entry is erased before the delegate runs, so a delegate that starts another load or
    // drops the view finds no trace of this one, and any late report for it is dropped.
    navigations_.erase(navigation);
    if (auto delegate = navigationDelegate_.lock()) delegate->webViewDidFinishNavigation(*this, object);
}

void WKWebView::didFailProvisionalNavigation(NavigationID navigation, const std::shared_ptr<NSError>& error) {
    auto* entry = tracked(navigation, Phase::Provisional);
    if (!entry) return;
    auto object = entry->object;
    navigations_.erase(navigation);
    if (auto delegate = navigationDelegate_.lock()) delegate->webViewDidFailProvisionalNavigation(*this, object, error);
}

void WKWebView::didFailNavigation(NavigationID navigation, const std::shared_ptr<NSError>& error) {
    auto* entry = tracked(navigation, Phase::Committed);
    if (!entry) return;
    auto object = entry->object;
    navigations_.erase(navigation);
    if (auto delegate = navigationDelegate_.lock()) delegate->webViewDidFailNavigation(*this, object, error);
}

void WKWebView::didChangeEstimatedProgress(double progress) {
    // Exact comparison: a repeated value, such as the same progress sent twice, notifies observers
    // only once.
    if (progress == estimatedProgress_) return;
    estimatedProgress_ = progress;
    didChangeValueForKey("estimatedProgress", NSNumber::numberWithDouble(progress));
}

void WKWebView::didChangeTitle(const std::optional<std::string>& title) {
    // nullopt and an empty title differ, so a page announcing "" after a titled one is still a
    // change.
    if (title == title_) return;
    title_ = title;
    didChangeValueForKey("title", title ? NSString::stringWithString(*title) : nullptr);
}

void WKWebView::didChangeURL(const std::string& url) {
    auto next = NSURL::URLEscapingRawCharacters(url);
    // Either URL may be null; two nulls, or two equal URLs, count as unchanged.
    if (next == url_ || (next && url_ && next->isEqual(*url_))) return;
    url_ = std::move(next);
    didChangeValueForKey("URL", url_);
}

// The two flags are compared and announced separately, canGoBack first; going back from the second
// of two pages announces canGoBack=0, then canGoForward=1.
void WKWebView::didChangeBackForward(bool canGoBack, bool canGoForward) {
    if (canGoBack != canGoBack_) {
        canGoBack_ = canGoBack;
        didChangeValueForKey("canGoBack", NSNumber::numberWithBool(canGoBack));
    }
    if (canGoForward != canGoForward_) {
        canGoForward_ = canGoForward;
        didChangeValueForKey("canGoForward", NSNumber::numberWithBool(canGoForward));
    }
}

}  // namespace platform::webkit
