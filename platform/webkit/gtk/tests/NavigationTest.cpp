// Navigation phases and observed properties of the WebKitGTK engine, seen through the web view.
#include <algorithm>
#include <filesystem>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <gmock/gmock.h>

#include "EngineFixture.h"
#include "platform/webkit/testserver/SilentServer.h"
#include "platform/webkit/gtk/WebKitGtkEngine.h"

namespace platform::webkit::gtk::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using NavigationTest = EngineTest;

TEST_F(NavigationTest, NormalLoadStartsCommitsAndFinishesWithTitleAndURL) {
    const auto url = http().url("/page/First");
    load(url);
    waitForEnd();
    spinUntil([&] { return webView->title() == "First"; });

    EXPECT_THAT(delegate->events, ElementsAre("start n1", "commit n1", "finish n1"));
    EXPECT_EQ(webView->URL()->absoluteString(), url);
    EXPECT_EQ(webView->estimatedProgress(), 1.0);
    EXPECT_EQ(delegate->changes["URL"].back(), url);
    EXPECT_EQ(delegate->changes["title"].back(), "First");
    EXPECT_EQ(delegate->changes["estimatedProgress"].back(), "1");
}

TEST_F(NavigationTest, RedirectIsOneNavigationEndingAtTheTarget) {
    load(http().url("/redirect/page/Target"));
    waitForEnd();

    EXPECT_THAT(delegate->events, ElementsAre("start n1", "commit n1", "finish n1"));
    EXPECT_EQ(webView->URL()->absoluteString(), http().url("/page/Target"));
    EXPECT_NO_THROW(http().lastRequestFor("/redirect/page/Target"));
    EXPECT_NO_THROW(http().lastRequestFor("/page/Target"));
}

// With nothing stored and no one to ask, the platform goes on without credentials: the server's own
// answer is the page.
TEST_F(NavigationTest, AnAuthenticationChallengeIsAnsweredWithoutCredentials) {
    load(http().url("/unauthorized"));
    waitForEnd();
    spinUntil([&] { return webView->title() == "Unauthorized"; });

    EXPECT_THAT(delegate->events, ElementsAre("start n1", "commit n1", "finish n1"));
    EXPECT_FALSE(http().lastRequestFor("/unauthorized").headers.contains("authorization"));
}

struct FailureCase {
    std::string name;
    std::function<std::string()> url;
    std::string domain;
    std::int64_t code;
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

class FailureBeforeCommitTest : public EngineTest, public ::testing::WithParamInterface<FailureCase> {};

// Each failure is the navigation's last report and settles the progress: the next load's phases
// follow directly. A failure before commit leaves the page shown before, its URL and the history.
TEST_P(FailureBeforeCommitTest, FailsOnceWithItsCodeAndLeavesTheShownPage) {
    const auto& failure = GetParam();
    const auto before = http().url("/page/Before");
    load(before);
    waitForEnd();
    load(failure.url());
    waitForEnd(2);
    settle();

    EXPECT_EQ(webView->estimatedProgress(), 1.0);
    EXPECT_EQ(delegate->changes["estimatedProgress"].back(), "1");
    ASSERT_NE(webView->URL(), nullptr);
    EXPECT_EQ(webView->URL()->absoluteString(), before);
    EXPECT_FALSE(webView->canGoBack());
    EXPECT_EQ(evaluate("document.title").first->description(), "Before");

    load(http().url("/page/After"));
    waitForEnd(3);
    const std::string failed = "fail-provisional n2 " + failure.domain + " " + std::to_string(failure.code);
    EXPECT_THAT(delegate->events, ElementsAre("start n1", "commit n1", "finish n1", "start n2", failed, "start n3",
                                              "commit n3", "finish n3"));
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_FALSE(delegate->errors[0]->localizedDescription().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Engine, FailureBeforeCommitTest,
    ::testing::Values(FailureCase{"ConnectionRefused", [] { return EngineTest::refusedURL("/page/Gone"); },
                                  "NSURLErrorDomain", -1004},
                      FailureCase{"UnknownHost", [] { return std::string("http://nowhere.invalid/"); },
                                  "NSURLErrorDomain", -1003},
                      FailureCase{"UntrustedCertificate", [] { return EngineTest::httpsURL("/page/Secure"); },
                                  "NSURLErrorDomain", -1202},
                      FailureCase{"TlsToPlainServer", [] { return EngineTest::plainServerAsHttpsURL("/"); },
                                  "NSURLErrorDomain", -1200},
                      FailureCase{"MissingFile", [] { return std::string("file:///nonexistent/page.html"); },
                                  "NSURLErrorDomain", -1100},
                      FailureCase{"RestrictedPort", [] { return std::string("http://127.0.0.1:1/"); },
                                  "WebKitErrorDomain", 103},
                      FailureCase{"RedirectLoop", [] { return EngineTest::http().url("/loop"); }, "NSURLErrorDomain",
                                  -1007}),
    [](const auto& info) { return info.param.name; });

TEST_F(NavigationTest, StopEndsAProvisionalLoadAsCancelled) {
    load(http().url("/slow/5000"));
    spinUntil([&] { return !delegate->events.empty(); });
    webView->stopLoading();
    waitForEnd();
    load(http().url("/page/After"));
    waitForEnd(2);

    EXPECT_THAT(delegate->events, ElementsAre("start n1", "fail-provisional n1 NSURLErrorDomain -999", "start n2",
                                              "commit n2", "finish n2"));
}

TEST_F(NavigationTest, NewLoadCancelsTheProvisionalOneBeforeItStarts) {
    load(http().url("/slow/5000"));
    spinUntil([&] { return !delegate->events.empty(); });
    load(http().url("/page/Second"));
    waitForEnd(2);

    EXPECT_THAT(delegate->events, ElementsAre("start n1", "fail-provisional n1 NSURLErrorDomain -999", "start n2",
                                              "commit n2", "finish n2"));
    EXPECT_EQ(webView->URL()->absoluteString(), http().url("/page/Second"));
}

// WebKit never starts a load replaced before it started; the later one carries the phases.
TEST_F(NavigationTest, LoadReplacedBeforeItStartsIsNeverReported) {
    delegate->label(webView->loadHTMLString("<title>Replaced</title>", nullptr));
    load(http().url("/page/Replacing"));
    waitForEnd();
    settle();

    EXPECT_THAT(delegate->events, ElementsAre("start n2", "commit n2", "finish n2"));
    EXPECT_EQ(webView->URL()->absoluteString(), http().url("/page/Replacing"));
}

TEST_F(NavigationTest, DroppedConnectionAfterCommitFailsTheCommittedNavigation) {
    load(http().url("/truncated"));
    waitForEnd();
    settle();

    EXPECT_THAT(delegate->events, ElementsAre("start n1", "commit n1", "fail n1 NSURLErrorDomain -1005"));
}

TEST_F(NavigationTest, BackAndForwardFlagsFollowTheHistory) {
    load(http().url("/page/One"));
    waitForEnd(1);
    EXPECT_FALSE(webView->canGoBack());
    load(http().url("/page/Two"));
    waitForEnd(2);
    spinUntil([&] { return webView->canGoBack(); });
    EXPECT_FALSE(webView->canGoForward());

    EXPECT_NE(webView->goBack(), nullptr);
    waitForEnd(3);
    spinUntil([&] { return webView->canGoForward(); });
    EXPECT_FALSE(webView->canGoBack());
    EXPECT_EQ(webView->URL()->absoluteString(), http().url("/page/One"));

    EXPECT_NE(webView->goForward(), nullptr);
    waitForEnd(4);
    spinUntil([&] { return webView->canGoBack() && !webView->canGoForward(); });

    EXPECT_THAT(delegate->events,
                ElementsAre("start n1", "commit n1", "finish n1", "start n2", "commit n2", "finish n2", "start n3",
                            "commit n3", "finish n3", "start n4", "commit n4", "finish n4"));
    EXPECT_THAT(delegate->changes["canGoBack"], ElementsAre("1", "0", "1"));
    EXPECT_THAT(delegate->changes["canGoForward"], ElementsAre("1", "0"));
    EXPECT_EQ(webView->goForward(), nullptr);
}

// Trust is what a view's session was made with: its host alone, for loads and POSTs, and nothing
// for a view made later without it.
TEST_F(NavigationTest, TrustedCertificateIsAcceptedForItsHostInItsSessionOnly) {
    makeWebView(nullptr, {TrustedCertificate::fromPEMFile(https().certificatePath(), "localhost")});
    load(https().url("/page/Trusted", "localhost"));
    waitForEnd();
    post(https().url("/echo", "localhost"), {'x'});
    waitForEnd(2);
    load(https().url("/page/Other"));
    waitForEnd(3);
    EXPECT_THAT(delegate->events, ElementsAre("start n1", "commit n1", "finish n1", "start n2", "commit n2", "finish n2",
                                              "start n3", "fail-provisional n3 NSURLErrorDomain -1202"));

    makeWebView();
    load(https().url("/page/Trusted", "localhost"));
    waitForEnd();
    post(https().url("/echo", "localhost"), {'x'});
    waitForEnd(2);
    EXPECT_THAT(delegate->events, ElementsAre("start n1", "fail-provisional n1 NSURLErrorDomain -1202", "start n2",
                                              "fail-provisional n2 NSURLErrorDomain -1202"));
}

// Sockets: what else the process opens comes once (WebKit's memory monitor reads /proc after a while).
std::size_t openSockets() {
    return static_cast<std::size_t>(std::ranges::count_if(std::filesystem::directory_iterator("/proc/self/fd"), [](const auto& entry) {
        std::error_code error;
        return std::filesystem::read_symlink(entry.path(), error).string().starts_with("socket:");
    }));
}

// Each view has an ephemeral session of its own; once it is gone, no connection of it stays open here.
TEST_F(NavigationTest, ViewsMadeAndReleasedLeaveTheSocketCountWhereItWas) {
    const auto makeAndRelease = [&](int views) {
        for (int view = 0; view < views; ++view) {
            makeWebView();
            load(http().url("/page/Cycle"));
            waitForEnd();
        }
        settle();
    };
    makeAndRelease(3);
    const auto afterTheFirstFew = openSockets();
    makeAndRelease(30);
    EXPECT_LE(openSockets(), afterTheFirstFew + 2);
}

TEST(TrustedCertificate, RefusesAFileWithoutACertificate) {
    EXPECT_THROW(TrustedCertificate::fromPEMFile("/nonexistent.pem", "localhost"), std::invalid_argument);
}

// WebKit runs a javascript: URL in the shown page and reports no load: it begins no navigation, and
// the page, its URL and the progress stay as they were.
TEST_F(NavigationTest, AJavaScriptURLRunsInTheShownPageAndBeginsNoNavigation) {
    const auto shown = http().url("/page/Shown");
    load(shown);
    waitForEnd();
    auto script = foundation::NSURLRequest::initWithURL(foundation::NSURL::URLWithString("javascript:document.title%20=%20'Scripted'"));
    EXPECT_EQ(webView->loadRequest(script), nullptr);
    spinUntil([&] { return webView->title() == "Scripted"; });
    settle();

    EXPECT_THAT(delegate->events, ElementsAre("start n1", "commit n1", "finish n1"));
    EXPECT_EQ(webView->estimatedProgress(), 1.0);
    EXPECT_EQ(webView->URL()->absoluteString(), shown);
    load(http().url("/page/After"));
    waitForEnd(2);
    EXPECT_EQ(delegate->events.back(), "finish n2");
}

// WebKit goes to a fragment of the shown page, or to an entry the page pushed, without a load: the
// call's navigation is never reported, and the page's next navigation is a navigation of its own.
TEST_F(NavigationTest, ANavigationWebKitDoesWithoutALoadLeavesThePagesNextOneItsOwn) {
    struct WithoutALoad {
        const char* name;
        std::function<void()> navigate;
        // True in the page once WebKit is there.
        const char* arrived;
    };
    const WithoutALoad withoutALoad[] = {
        {"fragment", [&] { load(http().url("/page/Shown#fragment")); }, "String(location.hash === '#fragment')"},
        {"pushed entry",
         [&] {
             evaluate("history.pushState({}, '', '/pushed')");
             spinUntil([&] { return webView->canGoBack(); });
             delegate->label(webView->goBack());
         },
         "String(location.pathname === '/page/Shown')"},
    };
    for (const auto& [name, navigate, arrived] : withoutALoad) {
        makeWebView();
        load(http().url("/page/Shown"));
        waitForEnd();
        navigate();
        spinUntil([&, arrived = arrived] {
            if (webkit_web_view_is_loading(WEBKIT_WEB_VIEW(webView->widget()))) return false;
            const auto there = evaluate(arrived).first;
            return there && there->description() == "true";
        });
        evaluate("location.href = '/page/Next'");
        waitForEnd(2);
        EXPECT_THAT(delegate->events, ElementsAre("start n1", "commit n1", "finish n1", "start n3", "commit n3", "finish n3"))
            << name;
        EXPECT_EQ(webView->URL()->absoluteString(), http().url("/page/Next")) << name;
    }
}

struct TimeOutCase {
    std::string name;
    // The request, on a server that never answers or on one that stops feeding the page.
    std::function<std::shared_ptr<foundation::NSMutableURLRequest>(const testserver::SilentServer&)> request;
    // Seconds; one that only waits after the commit is long enough for a busy machine to get there.
    double timeoutInterval;
    std::vector<std::string> events;
};

void PrintTo(const TimeOutCase& timeOut, std::ostream* out) { *out << timeOut.name; }

class TimeOutTest : public EngineTest, public ::testing::WithParamInterface<TimeOutCase> {};

// A load that goes as long as its time-out without a sign of progress fails as timed out, before
// or after commit as it stands; the next load works.
TEST_P(TimeOutTest, FailsAsTimedOutAndTheNextLoadWorks) {
    testserver::SilentServer silent;
    auto request = GetParam().request(silent);
    request->setTimeoutInterval(GetParam().timeoutInterval);
    load(request);
    waitForEnd();
    settle();
    EXPECT_THAT(delegate->events, ElementsAreArray(GetParam().events));
    EXPECT_EQ(webView->estimatedProgress(), 1.0);

    load(http().url("/page/After"));
    waitForEnd(2);
    EXPECT_EQ(delegate->events.back(), "finish n2");
}

std::shared_ptr<foundation::NSMutableURLRequest> requestFor(const std::string& url) {
    return foundation::NSMutableURLRequest::initWithURL(foundation::NSURL::URLWithString(url));
}

INSTANTIATE_TEST_SUITE_P(
    Engine, TimeOutTest,
    ::testing::Values(
        TimeOutCase{"ServerNeverAnswers", [](const auto& silent) { return requestFor(silent.url("/never")); }, 0.5,
                    {"start n1", "fail-provisional n1 NSURLErrorDomain -1001"}},
        TimeOutCase{"PageStallsAfterCommit", [](const auto&) { return requestFor(EngineTest::http().url("/stalled")); }, 5.0,
                    {"start n1", "commit n1", "fail n1 NSURLErrorDomain -1001"}},
        TimeOutCase{"PostNeverAnswered",
                    [](const auto& silent) {
                        auto request = requestFor(silent.url("/never"));
                        request->setHTTPMethod("POST");
                        request->setHTTPBody(foundation::NSData::initWithBytes("x", 1));
                        return request;
                    },
                    0.5, {"start n1", "fail-provisional n1 NSURLErrorDomain -1001"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(NavigationTest, ViewSettingsReachTheEngine) {
    auto configuration = WKWebViewConfiguration::init();
    configuration->setAllowsInlineMediaPlayback(true);
    makeWebView(configuration);
    webView->setAllowsBackForwardNavigationGestures(true);
    webView->setUserInteractionEnabled(false);

    auto* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(webView->widget()));
    EXPECT_TRUE(webkit_settings_get_media_playback_allows_inline(settings));
    EXPECT_TRUE(webkit_settings_get_enable_back_forward_navigation_gestures(settings));
    EXPECT_FALSE(gtk_widget_get_sensitive(webView->widget()));

    makeWebView(WKWebViewConfiguration::init());
    settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(webView->widget()));
    EXPECT_FALSE(webkit_settings_get_media_playback_allows_inline(settings));
    EXPECT_FALSE(webkit_settings_get_enable_back_forward_navigation_gestures(settings));
    EXPECT_TRUE(gtk_widget_get_sensitive(webView->widget()));
}

}  // namespace
}  // namespace platform::webkit::gtk::testing
