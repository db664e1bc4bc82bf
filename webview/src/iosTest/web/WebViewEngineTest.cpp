// The element on the real engine in a GTK window, against loopback servers: one page's road from
// content to state, a link and a back through the navigator, and every way a load can end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/coroutines/testing/RunLoop.h"
#include "platform/ui/HostingViewController.h"
#include "platform/ui/Modifier.h"
#include "platform/webkit/WebEngine.h"
#include "platform/webkit/gtk/WebKitGtkEngine.h"
#include "platform/webkit/testserver/RefusingPort.h"
#include "platform/webkit/testserver/TestServer.h"
#include "web/WebView.h"
#include "web/WriteLog.h"

namespace webview {
namespace {

using namespace std::chrono_literals;
using platform::coroutines::testing::runUntil;
using platform::webkit::testserver::RefusingPort;
using platform::webkit::testserver::TestServer;
using ::testing::ElementsAre;

struct Servers {
    Servers() {
        gtk_init();
        platform::webkit::setWebEngineFactory(platform::webkit::gtk::webKitGtkEngineFactory({.ephemeralSessions = true}));
    }
    TestServer http;
    TestServer https{TestServer::Scheme::Https};
    RefusingPort refusing;
};

Servers& servers() {
    static Servers instance;
    return instance;
}

WebKitWebView* findEngineView(GtkWidget* widget) {
    if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        if (auto* found = findEngineView(child)) return found;
    return nullptr;
}

// One element in a window of its own, with the state and navigator it was made with.
class ShownElement {
public:
    explicit ShownElement(const std::string& firstUrl)
        : state(std::make_shared<WebViewState>(WebContent::Url{firstUrl, {}})),
          navigator(std::make_shared<WebViewNavigator>(scope_)),
          controller_(platform::ui::HostingViewController([state = state, navigator = navigator] {
              WebView(state, platform::ui::Modifier().fillSize(), true, navigator);
          })),
          window_(gtk_window_new()) {
        gtk_window_set_default_size(GTK_WINDOW(window_), 800, 600);
        gtk_window_set_child(GTK_WINDOW(window_), controller_->view()->widget());
        gtk_window_present(GTK_WINDOW(window_));
    }
    ~ShownElement() {
        controller_.reset();
        gtk_window_destroy(GTK_WINDOW(window_));
        scope_.cancel();
        runUntil([] { return false; }, 200ms);
    }
    ShownElement(const ShownElement&) = delete;
    ShownElement& operator=(const ShownElement&) = delete;

    // The engine's own view inside the window.
    WebKitWebView* engineView() const { return findEngineView(window_); }

    bool finishedWithTitle(const std::string& title) const {
        return runUntil([&] { return !state->isLoading() && state->pageTitle() == title; }, 20s);
    }
    std::vector<std::int32_t> errorCodes() const {
        std::vector<std::int32_t> codes;
        for (const auto& error : state->errorsForCurrentRequest()) codes.push_back(error.code);
        return codes;
    }

private:
    platform::coroutines::CoroutineScope scope_ = platform::coroutines::CoroutineScope::create();

public:
    std::shared_ptr<WebViewState> state;
    std::shared_ptr<WebViewNavigator> navigator;

private:
    std::shared_ptr<platform::uikit::UIViewController> controller_;
    GtkWidget* window_;
};

TEST(WebViewOnTheEngine, ShowsAPageFollowsALinkAndBackAndRecordsARefusedConnection) {
    const auto first = servers().http.url("/page/First");
    const auto next = servers().http.url("/page/First-next");
    ShownElement element(first);
    auto& state = element.state;
    auto& navigator = element.navigator;

    ASSERT_TRUE(element.finishedWithTitle("First"));
    EXPECT_EQ(state->lastLoadedUrl(), first);
    EXPECT_FALSE(navigator->canGoBack());
    EXPECT_EQ(state->errorsForCurrentRequest().size(), 0u);

    navigator->evaluateJavaScript("document.getElementById('next').click()", nullptr);
    ASSERT_TRUE(element.finishedWithTitle("First-next"));
    EXPECT_EQ(state->lastLoadedUrl(), next);
    EXPECT_TRUE(runUntil([&] { return navigator->canGoBack(); }, 5s));
    EXPECT_FALSE(navigator->canGoForward());

    navigator->navigateBack();
    ASSERT_TRUE(element.finishedWithTitle("First"));
    EXPECT_TRUE(runUntil([&] { return navigator->canGoForward() && !navigator->canGoBack(); }, 5s));
    EXPECT_EQ(state->lastLoadedUrl(), first);

    // The start's writes, then the failure's error with nothing between: the failure leaves the
    // loading state as the start left it. (What the engine reports afterwards is the observer's.)
    testing::WriteLog writes;
    writes.follow("loadingState", [&] { return state->loadingState().toString(); });
    writes.follow("errors", [&] { return std::to_string(state->errorsForCurrentRequest().size()) + " errors"; });
    state->setContent(WebContent::Url{servers().refusing.url("/page/Gone"), {}});
    ASSERT_TRUE(runUntil([&] { return state->errorsForCurrentRequest().size() > 0; }, 20s));
    runUntil([] { return false; }, 500ms);  // for any report that must not come
    ASSERT_EQ(state->errorsForCurrentRequest().size(), 1u);
    EXPECT_EQ(state->errorsForCurrentRequest().get(0).code, -1004);
    EXPECT_FALSE(state->errorsForCurrentRequest().get(0).description.empty());
    const auto failure = std::ranges::find(writes.entries, "errors=1 errors");
    ASSERT_NE(failure, writes.entries.end());
    ASSERT_GE(failure - writes.entries.begin(), 2);
    EXPECT_THAT(std::vector(failure - 2, failure + 1),
                ElementsAre("loadingState=Loading(progress=0.0)", "errors=0 errors", "errors=1 errors"));
    EXPECT_FALSE(state->isLoading());
}

// How a load ends, seen in the state: what the case does once a page titled "Before" is shown
// (or, for a first load, on an element that has shown nothing), the errors it leaves, and the page
// then shown. A failure before commit leaves the page, its URL and the history flags as they were.
struct Ending {
    std::string name;
    std::function<void(ShownElement&)> act;
    std::vector<std::int32_t> errors;
    // The title and URL of the page shown afterwards; none: the page shown before.
    std::optional<std::string> title{};
    std::function<std::string()> url{};
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

void load(ShownElement& element, const std::string& url) { element.state->setContent(WebContent::Url{url, {}}); }

// Acts once the server has the request, so the load is under way in the engine.
void whenRequested(const std::string& path, const std::function<void()> then) {
    ASSERT_TRUE(runUntil([&] { return std::ranges::any_of(servers().http.requests(), [&](const auto& r) { return r.path == path; }); },
                         20s));
    then();
}

std::function<void(ShownElement&)> loading(std::function<std::string()> url) {
    return [url](ShownElement& element) { load(element, url()); };
}

std::function<void(ShownElement&)> posting(std::function<std::string()> url) {
    return [url](ShownElement& element) { element.state->setContent(WebContent::Post{url(), {'a', '=', '1'}}); };
}

class LoadEndingTest : public ::testing::TestWithParam<Ending> {
protected:
    static void TearDownTestSuite() { shared_.reset(); }
    // The element shared by the cases: each shows its own page before it acts.
    static ShownElement& element() {
        if (!shared_) shared_ = std::make_unique<ShownElement>(servers().http.url("/page/Start"));
        return *shared_;
    }
    static inline std::unique_ptr<ShownElement> shared_;
};

TEST_P(LoadEndingTest, EndsNotLoadingWithItsErrorsAndTheRightPage) {
    const auto& ending = GetParam();
    auto& element = LoadEndingTest::element();
    auto& state = *element.state;
    const auto before = servers().http.url("/page/Before-" + ending.name);
    load(element, before);
    ASSERT_TRUE(element.finishedWithTitle("Before-" + ending.name));
    const bool couldGoBack = element.navigator->canGoBack();
    const bool couldGoForward = element.navigator->canGoForward();
    servers().http.clearRequests();

    ending.act(element);
    const auto title = ending.title.value_or("Before-" + ending.name);
    EXPECT_TRUE(runUntil([&] {
        return !state.isLoading() && state.pageTitle() == title && element.errorCodes().size() == ending.errors.size();
    }, 20s));
    runUntil([] { return false; }, 300ms);  // for any report that must not come

    EXPECT_FALSE(state.isLoading()) << state.loadingState().toString();
    EXPECT_EQ(element.errorCodes(), ending.errors);
    EXPECT_EQ(state.pageTitle(), title);
    EXPECT_EQ(state.lastLoadedUrl(), ending.url ? ending.url() : before);
    if (!ending.title) {
        EXPECT_EQ(element.navigator->canGoBack(), couldGoBack);
        EXPECT_EQ(element.navigator->canGoForward(), couldGoForward);
    }
}

std::function<std::string()> http(const std::string& path) {
    return [path] { return servers().http.url(path); };
}

INSTANTIATE_TEST_SUITE_P(
    Engine, LoadEndingTest,
    ::testing::Values(
        Ending{"Normal", loading(http("/page/Normal")), {}, "Normal", http("/page/Normal")},
        Ending{"Redirect", loading(http("/redirect/page/Target")), {}, "Target", http("/page/Target")},
        Ending{"Refused", loading([] { return servers().refusing.url("/page/Gone"); }), {-1004}},
        Ending{"UnknownHost", loading([] { return std::string("http://nowhere.invalid/"); }), {-1003}},
        Ending{"UntrustedCertificate", loading([] { return servers().https.url("/page/Secure"); }), {-1202}},
        Ending{"Stopped",
               [](ShownElement& element) {
                   load(element, servers().http.url("/slow/5000"));
                   whenRequested("/slow/5000", [&] { element.navigator->stopLoading(); });
               },
               {-999}},
        Ending{"Replaced",
               [](ShownElement& element) {
                   load(element, servers().http.url("/slow/5000"));
                   whenRequested("/slow/5000", [&] { load(element, servers().http.url("/page/Replacing")); });
               },
               {},
               "Replacing",
               http("/page/Replacing")},
        Ending{"BlockedPort", loading([] { return std::string("http://127.0.0.1:6000/"); }), {103}},
        Ending{"DroppedBeforeTheResponse", loading(http("/dropped")), {-1005}},
        Ending{"DroppedAfterCommit", loading(http("/truncated")), {}, "Partial", http("/truncated")},
        // WebKit keeps these characters raw in the URL of the page a link leads to.
        Ending{"RawCharactersInThePageURL",
               [](ShownElement& element) {
                   element.navigator->evaluateJavaScript("location.href = '/page/Raw|x?q=|^{}`\\\\#|^{}'", nullptr);
               },
               {},
               "Raw|x",
               http("/page/Raw%7Cx?q=%7C%5E%7B%7D%60%5C#%7C%5E%7B%7D")},
        // WebKit runs it in the shown page: no navigation begins, and only the element's own record
        // of the content it loaded names it.
        Ending{"JavaScriptURL",
               loading([] { return std::string("javascript:document.title='Scripted'"); }),
               {},
               "Scripted",
               [] { return std::string("javascript:document.title='Scripted'"); }},
        Ending{"Post", posting(http("/echo")), {}, "Echo", http("/echo")},
        Ending{"PostRefused", posting([] { return servers().refusing.url("/echo"); }), {-1004}}),
    [](const auto& info) { return info.param.name; });

// As the app would, against a service whose page runs an endless script, then dies.
TEST(WebViewOnTheEngine, StillLoadsWhenAskedAfterItsPageHangsAndAfterItsWebProcessDies) {
    ShownElement element(servers().http.url("/endless"));
    ASSERT_TRUE(element.finishedWithTitle("Endless"));
    // The load comes once the page's script holds its web process, which it tells the server first.
    whenRequested("/hanging", [&] { load(element, servers().http.url("/page/AfterTheHang")); });
    ASSERT_TRUE(element.finishedWithTitle("AfterTheHang"));
    EXPECT_TRUE(element.errorCodes().empty());

    webkit_web_view_terminate_web_process(element.engineView());
    runUntil([] { return false; }, 300ms);
    EXPECT_FALSE(element.state->isLoading());
    load(element, servers().http.url("/page/AfterTheEnd"));
    ASSERT_TRUE(element.finishedWithTitle("AfterTheEnd"));
}

TEST(WebViewOnTheEngine, UnknownHostAsTheFirstLoadEndsNotLoading) {
    servers();  // GTK and the engine, whatever ran before
    ShownElement element("http://nowhere.invalid/");
    EXPECT_TRUE(runUntil([&] { return !element.state->isLoading() && !element.errorCodes().empty(); }, 20s));
    runUntil([] { return false; }, 300ms);

    EXPECT_FALSE(element.state->isLoading());
    EXPECT_EQ(element.errorCodes(), std::vector<std::int32_t>{-1003});
    EXPECT_FALSE(element.navigator->canGoBack());
}

}  // namespace
}  // namespace webview
