/*
 * Shared setup for the engine tests. Each test gets a fresh web view built by the WebKitGTK
 * factory with ephemeral sessions, plus a delegate that records navigation callbacks as short
 * strings. The delegate names navigations n1, n2 and so on, in the order it first sees them. One
 * process-wide World holds GTK, a shown window and the local servers, so they outlive every test.
 * The tests drive the main loop themselves through `spinUntil` and `settle` until the events they
 * expect have arrived.
 */
#include "EngineFixture.h"

#include <algorithm>
#include <chrono>

#include <gtk/gtk.h>

#include "platform/coroutines/testing/RunLoop.h"
#include "platform/webkit/gtk/WebKitGtkEngine.h"

namespace platform::webkit::gtk::testing {

using foundation::NSError;
using foundation::NSURL;

namespace {

struct World {
    World() {
        gtk_init();
        window = GTK_WINDOW(gtk_window_new());
        gtk_window_set_default_size(window, 800, 600);
        gtk_window_present(window);
    }
    GtkWindow* window;
    testserver::TestServer http{testserver::TestServer::Scheme::Http};
    testserver::TestServer https{testserver::TestServer::Scheme::Https};
    testserver::RefusingPort refusing;
    // As a web server answers a TLS greeting it cannot read.
    testserver::PlainResponder plain{"HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n"};
};

// A function-local static, so the servers are built on the first call only. Every later test
// reuses the same servers and ports, which is why TearDown clears their request logs.
World& world() {
    static World instance;
    return instance;
}

// For kind "fail", navigation "n1", domain D and code 5, this gives "fail n1 D 5".
std::string failureText(const char* kind, const std::string& navigation, const std::shared_ptr<NSError>& error) {
    return std::string(kind) + " " + navigation + " " + error->domain() + " " + std::to_string(error->code());
}

}  // namespace

// Navigations are matched by pointer identity. An unseen one is appended, and its label is its
// 1-based position, so the third distinct navigation becomes "n3".
std::string RecordingDelegate::label(const std::shared_ptr<WKNavigation>& navigation) {
    auto found = std::find(seen_.begin(), seen_.end(), navigation);
    if (found == seen_.end()) {
        seen_.push_back(navigation);
        found = std::prev(seen_.end());
    }
    return "n" + std::to_string(found - seen_.begin() + 1);
}

void RecordingDelegate::webViewDidStartProvisionalNavigation(WKWebView&, const std::shared_ptr<WKNavigation>& navigation) {
    events.push_back("start " + label(navigation));
}

void RecordingDelegate::webViewDidCommitNavigation(WKWebView&, const std::shared_ptr<WKNavigation>& navigation) {
    events.push_back("commit " + label(navigation));
}

void RecordingDelegate::webViewDidFinishNavigation(WKWebView&, const std::shared_ptr<WKNavigation>& navigation) {
    events.push_back("finish " + label(navigation));
}

void RecordingDelegate::webViewDidFailProvisionalNavigation(WKWebView&, const std::shared_ptr<WKNavigation>& navigation,
                                                            const std::shared_ptr<NSError>& error) {
    events.push_back(failureText("fail-provisional", label(navigation), error));
    errors.push_back(error);
}

void RecordingDelegate::webViewDidFailNavigation(WKWebView&, const std::shared_ptr<WKNavigation>& navigation,
                                                 const std::shared_ptr<NSError>& error) {
    events.push_back(failureText("fail", label(navigation), error));
    errors.push_back(error);
}

void RecordingDelegate::observeValueForKeyPath(const std::optional<std::string>& keyPath, const foundation::id&,
                                               const std::shared_ptr<foundation::NSDictionary>& change, void*) {
    // A missing change dictionary or missing new value is recorded as "nil", and an absent key
    // path is filed under "".
    auto value = change ? change->objectForKey(foundation::NSKeyValueChangeNewKey) : nullptr;
    changes[keyPath.value_or("")].push_back(value ? value->description() : "nil");
}

// `rfind` from position 0 is a prefix test. "fail-provisional" also starts with "fail", so both
// failure kinds count alongside finishes. A count of 0 is always met.
bool RecordingDelegate::ended(std::size_t count) const {
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [](const std::string& event) {
               return event.rfind("finish", 0) == 0 || event.rfind("fail", 0) == 0;
           })) >= count;
}

void EngineTest::SetUp() {
    world();
    webView = makeWebView();
}

// Observers come off before the view is released, because the same delegate was registered for
// each key path.
void EngineTest::TearDown() {
    for (const auto& keyPath : observedKeyPaths) webView->removeObserver(delegate, keyPath);
    webView.reset();
    http().clearRequests();
    https().clearRequests();
}

testserver::TestServer& EngineTest::http() { return world().http; }
testserver::TestServer& EngineTest::https() { return world().https; }
std::string EngineTest::refusedURL(const std::string& path) { return world().refusing.url(path); }
std::string EngineTest::plainServerAsHttpsURL(const std::string& path) {
    return "https://127.0.0.1:" + std::to_string(world().plain.port()) + path;
}

// The old view's observers are removed before the delegate is replaced. The factory is set again
// so `trusted` applies to this view. A new delegate restarts the labels at n1. Setting the view as
// the window's child replaces the previous child.
std::shared_ptr<WKWebView> EngineTest::makeWebView(const std::shared_ptr<WKWebViewConfiguration>& configuration,
                                                   const std::vector<TrustedCertificate>& trusted) {
    if (webView)
        for (const auto& keyPath : observedKeyPaths) webView->removeObserver(delegate, keyPath);
    setWebEngineFactory(webKitGtkEngineFactory({.ephemeralSessions = true, .trustedCertificates = trusted}));
    webView = WKWebView::initWithFrame(uikit::CGRectZero, configuration);
    delegate = std::make_shared<RecordingDelegate>();
    webView->setNavigationDelegate(delegate);
    for (const auto& keyPath : observedKeyPaths)
        webView->addObserver(delegate, keyPath, foundation::NSKeyValueObservingOptionNew, nullptr);
    gtk_window_set_child(world().window, webView->widget());
    return webView;
}

bool EngineTest::spinUntil(const std::function<bool()>& done) {
    // Gives up after 20 seconds and marks the test failed, but still returns so the caller can
    // stop waiting.
    const bool held = coroutines::testing::runUntil(done, std::chrono::seconds(20));
    EXPECT_TRUE(held) << "timed out waiting";
    return held;
}

// The condition is never true, so this always runs the loop for the full 300 ms and lets late
// callbacks land.
void EngineTest::settle() { coroutines::testing::runUntil([] { return false; }, std::chrono::milliseconds(300)); }

void EngineTest::load(const std::string& url, const std::map<std::string, std::string>& headers) {
    auto request = foundation::NSMutableURLRequest::initWithURL(NSURL::URLWithString(url));
    for (const auto& [name, value] : headers) request->setValueForHTTPHeaderField(value, name);
    load(request);
}

void EngineTest::load(const std::shared_ptr<foundation::NSURLRequest>& request) {
    // A load that starts no navigation returns null and is left unlabelled. Otherwise labelling
    // here, before any callback, numbers the test's own loads in call order.
    if (auto navigation = webView->loadRequest(request)) delegate->label(navigation);
}

void EngineTest::post(const std::string& url, const std::vector<std::uint8_t>& body,
                      const std::map<std::string, std::string>& headers) {
    auto request = foundation::NSMutableURLRequest::initWithURL(NSURL::URLWithString(url));
    request->setHTTPMethod("POST");
    request->setHTTPBody(foundation::NSData::initWithBytes(body.data(), body.size()));
    for (const auto& [name, value] : headers) request->setValueForHTTPHeaderField(value, name);
    // The POST goes through the same `loadRequest` path, so its navigation is numbered in call
    // order like a plain load.
    if (auto navigation = webView->loadRequest(request)) delegate->label(navigation);
}

// The count is cumulative over the test's events, not counted from this call.
void EngineTest::waitForEnd(std::size_t count) {
    spinUntil([&] { return delegate->ended(count); });
}

std::pair<foundation::id, std::shared_ptr<NSError>> EngineTest::evaluate(const std::string& script) {
    // Shared with the completion, which may come after a wait that gave up.
    struct Outcome {
        bool called = false;
        std::pair<foundation::id, std::shared_ptr<NSError>> result;
    };
    auto outcome = std::make_shared<Outcome>();
    webView->evaluateJavaScript(script, [outcome](foundation::id result, std::shared_ptr<NSError> error) {
        outcome->called = true;
        outcome->result = {std::move(result), std::move(error)};
    });
    // If the wait gives up, the default pair of two nulls is returned.
    spinUntil([&] { return outcome->called; });
    return outcome->result;
}

}  // namespace platform::webkit::gtk::testing
