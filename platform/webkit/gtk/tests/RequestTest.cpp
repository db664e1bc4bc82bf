// What the WebKitGTK engine sends: headers, user agents, POST bodies, and HTML loads.
#include <gmock/gmock.h>
#include <webkit/webkit.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/foundation/NSString.h"
#include "platform/glib/Owned.h"
#include "platform/log/testing/CapturedLog.h"
#include "platform/webkit/testserver/SilentServer.h"

namespace platform::webkit::gtk::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using RequestTest = EngineTest;

std::string textOf(const foundation::id& object) { return object ? object->description() : "nil"; }

TEST_F(RequestTest, HeadersAndTheCustomUserAgentReachTheServerAndNilRestoresTheEnginesOwn) {
    webView->setCustomUserAgent("WebViewTest/1.0");
    load(http().url("/echo"), {{"X-Test", "yes"}});
    waitForEnd();
    const auto custom = http().lastRequestFor("/echo");
    EXPECT_EQ(custom.headers.at("x-test"), "yes");
    EXPECT_EQ(custom.userAgent, "WebViewTest/1.0");

    webView->setCustomUserAgent(std::nullopt);
    load(http().url("/echo"));
    waitForEnd(2);
    const auto own = http().lastRequestFor("/echo");
    EXPECT_THAT(own.userAgent, StartsWith("Mozilla/5.0"));
    EXPECT_THAT(own.userAgent, HasSubstr("AppleWebKit"));
    EXPECT_EQ(own.headers.count("x-test"), 0u);
}

struct UserAgentCase {
    std::string agent;
    bool taken;
};

// The engine takes a custom user agent when WebKit would, and refuses the rest with a log line
// before WebKit sees it, where WebKit refused it with a critical warning of its own; the table is
// WebKit's own answer for each (checked first), so it also tells when WebKit's rule moves.
TEST_F(RequestTest, ACustomUserAgentIsTakenWhenWebKitTakesItAndRefusedWithALogLineOtherwise) {
    const std::vector<UserAgentCase> cases = {
        {"Agent/1.0 (X11; Linux x86_64)", true}, {"Agent", true}, {"Agent/1  Other/2", true}, {"Agent/1\tOther/2", true},
        {"Agent/1 (nested (ok))", true}, {"Agent/1 (caf\xc3\xa9)", true}, {"Agent/1 (a\\)b)", true},
        {"Agent/1 ()", true}, {"Agent/1 (x) (y)", true}, {"A/1 (x)y", true}, {"Agent/1 (\t)", true},
        {"caf\xc3\xa9", false}, {" ", false}, {"\t", false}, {"a\x7f", false}, {"Agent/", false}, {"/1", false},
        {"Agent/1 ", false}, {" Agent/1", false}, {"Agent/1 (comment", false}, {"Agent/1 comment)", false},
        {"(comment) Agent/1", false}, {"Agent/1.0/2", false}, {"Agent/1;x", false}, {"Agent/1 (a\x7f)", false},
        {"A/1 (x) ", false}, {"A\"b", false}, {"A/1 (\\\xff)", false}, {"A/1 (\x01)", false}, {"A/1 (()", false},
        {std::string("A/1\0", 4), false}, {"A/1\r\nB: c", false}};
    const glib::Owned<WebKitSettings> settings(webkit_settings_new());
    // WebKit's refusals are critical warnings, which say nothing here.
    const guint quiet = g_log_set_handler(nullptr, G_LOG_LEVEL_CRITICAL, [](const char*, GLogLevelFlags, const char*, gpointer) {}, nullptr);
    for (const auto& [agent, taken] : cases) {
        webkit_settings_set_user_agent(settings.get(), "Before/1");
        webkit_settings_set_user_agent(settings.get(), agent.c_str());
        EXPECT_EQ(webkit_settings_get_user_agent(settings.get()) == agent, taken) << "WebKit's answer for: " << agent;
    }
    g_log_remove_handler(nullptr, quiet);

    load(http().url("/page/Agents"));
    waitForEnd();
    for (const auto& [agent, taken] : cases) {
        logging::testing::CapturedLog log;
        webView->setCustomUserAgent("Before/1");
        webView->setCustomUserAgent(agent);
        EXPECT_EQ(textOf(evaluate("navigator.userAgent").first), taken ? agent : "Before/1") << agent;
        EXPECT_EQ(log.messages().size(), taken ? 0u : 1u) << agent;
    }
    webView->setCustomUserAgent("");
    EXPECT_THAT(textOf(evaluate("navigator.userAgent").first), StartsWith("Mozilla/5.0"));
}

TEST_F(RequestTest, HtmlWithoutBaseURLIsAnOpaqueBlankPage) {
    webView->loadHTMLString("<title>Inline</title><a href='rel'>x</a>", nullptr);
    waitForEnd();
    spinUntil([&] { return webView->title() == "Inline"; });

    EXPECT_THAT(delegate->events, ElementsAre("start n1", "commit n1", "finish n1"));
    EXPECT_EQ(webView->URL()->absoluteString(), "about:blank");
    EXPECT_EQ(textOf(evaluate("location.origin").first), "null");
}

TEST_F(RequestTest, HtmlWithBaseURLResolvesAgainstIt) {
    const auto base = http().url("/page/Base");
    webView->loadHTMLString("<title>Based</title><a href='/page/Relative'>x</a>", foundation::NSURL::URLWithString(base));
    waitForEnd();

    EXPECT_THAT(delegate->events, ElementsAre("start n1", "commit n1", "finish n1"));
    EXPECT_EQ(webView->URL()->absoluteString(), base);
    EXPECT_EQ(textOf(evaluate("document.querySelector('a').href").first), http().url("/page/Relative"));
}

// Fields the loading system keeps for itself, and fields that cannot go on the wire whole, stay off it
// for WebKit's own loads and for the POSTs sent in its place. Sent as given, a length on a GET left
// the server waiting for a body and the load hanging, and a NUL cut a value (the user agent too) short.
class WireHeadersTest : public EngineTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(WireHeadersTest, ReservedAndBrokenFieldsStayOffTheWireAndTheLoadGoesOn) {
    logging::testing::CapturedLog log;
    const std::map<std::string, std::string> fields = {{"Host", "elsewhere.test"},
                                                       {"Content-Length", "5"},
                                                       {"Connection", "close"},
                                                       {"Authorization", "Basic eA=="},
                                                       {"X-Nul", std::string("cut\0here", 8)},
                                                       {"X-Split", "a\r\nInjected: yes"},
                                                       {"X-Test", "yes"}};
    const std::vector<std::uint8_t> body = {'s', 'e', 'v', 'e', 'n', '!', '!'};
    webView->setCustomUserAgent(std::string("Agent/1\0cut", 11));
    if (GetParam() == "POST")
        post(http().url("/echo"), body, fields);
    else
        load(http().url("/echo"), fields);
    waitForEnd();

    EXPECT_THAT(delegate->events, ElementsAre("start n1", "commit n1", "finish n1"));
    const auto received = http().lastRequestFor("/echo");
    EXPECT_EQ(received.method, GetParam());
    EXPECT_EQ(received.headers.at("host"), "127.0.0.1:" + std::to_string(http().port()));
    EXPECT_EQ(received.headers.at("x-test"), "yes");
    EXPECT_THAT(received.userAgent, StartsWith("Mozilla/5.0"));
    for (const char* absent : {"authorization", "x-nul", "x-split", "injected"})
        EXPECT_FALSE(received.headers.contains(absent)) << absent;
    if (received.headers.contains("connection")) EXPECT_NE(received.headers.at("connection"), "close");
    if (GetParam() == "POST") {
        EXPECT_EQ(received.body, body);
        EXPECT_EQ(received.headers.at("content-length"), "7");
    } else {
        EXPECT_FALSE(received.headers.contains("content-length"));
    }
    EXPECT_THAT(log.messages(), Contains(HasSubstr("not sent, its value holds a NUL or a line break: X-Nul")));
    EXPECT_THAT(log.messages(), Contains(HasSubstr("not sent, its value holds a NUL or a line break: X-Split")));
    EXPECT_THAT(log.messages(), Contains("User agent not set, it is no User-Agent value: \"Agent/1\\x00cut\""));

    load(http().url("/page/Next"));
    waitForEnd(2);
    EXPECT_EQ(delegate->events.back(), "finish n2");
}

// A caller's agent and cookies give way to the configured agent and the session's cookies, the same
// way on both paths: WebKit replaces the one and drops the other on its own loads.
TEST_P(WireHeadersTest, TheConfiguredAgentAndTheSessionsCookiesTakeTheCallersPlace) {
    webView->setCustomUserAgent("Configured/1.0");
    load(http().url("/echo"));
    waitForEnd();
    const std::map<std::string, std::string> fields = {{"User-Agent", "Caller/1.0"}, {"Cookie", "caller=1"}};
    if (GetParam() == "POST")
        post(http().url("/echo"), {'x'}, fields);
    else
        load(http().url("/echo"), fields);
    waitForEnd(2);

    EXPECT_THAT(delegate->events,
                ElementsAre("start n1", "commit n1", "finish n1", "start n2", "commit n2", "finish n2"));
    const auto received = http().lastRequestFor("/echo");
    EXPECT_EQ(received.method, GetParam());
    EXPECT_EQ(received.userAgent, "Configured/1.0");
    EXPECT_EQ(received.headers.at("cookie"), "echoed=GET");
}

INSTANTIATE_TEST_SUITE_P(Engine, WireHeadersTest, ::testing::Values("GET", "POST"),
                         [](const auto& info) { return info.param; });

// libsoup sent a method cut at its NUL, split at a line break, or not at all, and the load still
// finished. Such a request fails before it is sent, as a request that cannot be made, body or not.
TEST_F(RequestTest, ARequestWhoseMethodIsNoTokenFailsBeforeCommitAndReachesNoServer) {
    logging::testing::CapturedLog log;
    std::vector<std::string> expected;
    std::size_t navigations = 0;
    const std::string methods[] = {std::string("PO\0ST", 5), "PO\r\nST", "P OST", ""};
    for (const auto& method : methods) {
        for (bool withBody : {true, false}) {
            auto request =
                foundation::NSMutableURLRequest::initWithURL(foundation::NSURL::URLWithString(http().url("/echo")));
            request->setHTTPMethod(method);
            if (withBody) request->setHTTPBody(foundation::NSData::initWithBytes("abc", 3));
            load(request);
            const auto navigation = "n" + std::to_string(++navigations);
            expected.push_back("start " + navigation);
            expected.push_back("fail-provisional " + navigation + " NSURLErrorDomain -1000");
            waitForEnd(navigations);
        }
    }
    settle();

    EXPECT_EQ(delegate->events, expected);
    EXPECT_TRUE(http().requests().empty());
    EXPECT_EQ(webView->estimatedProgress(), 1.0);
    EXPECT_THAT(log.messages(), Contains(StartsWith("Request not sent, its method is no token: ")));
    post(http().url("/echo"), {'x'});
    waitForEnd(navigations + 1);
    EXPECT_EQ(delegate->events.back(), "finish n" + std::to_string(navigations + 1));
}

// HTML goes to WebKit by its length: a NUL once ended the page there, and the markup after it
// (the adapter's own closing text included) was lost. WebKit refuses empty content outright.
struct HtmlCase {
    std::string name;
    std::string html;
    std::string probe;
    std::string expected;
};

class HtmlTextTest : public EngineTest, public ::testing::WithParamInterface<HtmlCase> {};

TEST_P(HtmlTextTest, TheWholeTextIsThePage) {
    webView->loadHTMLString(GetParam().html, nullptr);
    waitForEnd();

    EXPECT_THAT(delegate->events, ElementsAre("start n1", "commit n1", "finish n1"));
    EXPECT_EQ(textOf(evaluate(GetParam().probe).first), GetParam().expected);
    EXPECT_EQ(webView->URL()->absoluteString(), "about:blank");
}

INSTANTIATE_TEST_SUITE_P(
    Engine, HtmlTextTest,
    ::testing::Values(HtmlCase{"NulInside", std::string("<p>before</p>\0<p id='after'>after</p>", 37),
                               "document.getElementById('after')?.textContent ?? 'lost'", "after"},
                      HtmlCase{"Empty", "", "String(document.body.childNodes.length)", "0"}),
    [](const auto& info) { return info.param.name; });

struct PostCase {
    std::string name;
    std::vector<std::uint8_t> body;
};

class PostTest : public EngineTest, public ::testing::WithParamInterface<PostCase> {};

TEST_P(PostTest, ServerReceivesTheExactBodyAndThePageShowsTheResponse) {
    post(http().url("/echo"), GetParam().body, {{"Content-Type", "application/octet-stream"}});
    waitForEnd();
    spinUntil([&] { return webView->title() == "Echo"; });

    EXPECT_THAT(delegate->events, ElementsAre("start n1", "commit n1", "finish n1"));
    const auto& received = http().lastRequestFor("/echo");
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.body, GetParam().body);
    EXPECT_EQ(received.headers.at("content-type"), "application/octet-stream");
    EXPECT_EQ(webView->URL()->absoluteString(), http().url("/echo"));
}

INSTANTIATE_TEST_SUITE_P(Engine, PostTest,
                         ::testing::Values(PostCase{"Form", {'a', '=', '1', '&', 'b', '=', '2'}},
                                           PostCase{"Binary", {0x00, 0xff, 0x0d, 0x0a, 0x80, 0x00}},
                                           PostCase{"Empty", {}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(RequestTest, PostCarriesTheSessionsCookiesBothWays) {
    // The first cookie comes from a response, so the session holds it by the time the load ends;
    // one written by a script reaches the session a little later, on a path of its own.
    load(http().url("/echo"));
    waitForEnd();

    post(http().url("/echo"), {'x'});
    waitForEnd(2);

    const auto& headers = http().lastRequestFor("/echo").headers;
    ASSERT_TRUE(headers.contains("cookie"));
    EXPECT_THAT(headers.at("cookie"), HasSubstr("echoed=GET"));
    EXPECT_THAT(textOf(evaluate("document.cookie").first), HasSubstr("echoed=POST"));
}

// The POST's own transfer fails as WebKit's loads do.
TEST_F(RequestTest, PostThatCannotBeAnsweredFailsBeforeCommit) {
    for (const auto& [url, code] : std::vector<std::pair<std::string, std::int64_t>>{{refusedURL("/echo"), -1004},
                                                                                     {http().url("/loop"), -1007}}) {
        makeWebView();
        post(url, {'x'});
        waitForEnd();
        settle();

        EXPECT_THAT(delegate->events, ElementsAre("start n1", "fail-provisional n1 NSURLErrorDomain " + std::to_string(code)));
        EXPECT_THAT(delegate->changes["estimatedProgress"], ElementsAre("0.1", "1"));
    }
}

TEST_F(RequestTest, StopEndsAPendingPostAsCancelled) {
    post(http().url("/slow/5000"), {'x'});
    webView->stopLoading();
    settle();

    EXPECT_THAT(delegate->events, ElementsAre("start n1", "fail-provisional n1 NSURLErrorDomain -999"));
}

TEST_F(RequestTest, PostAndOtherLoadsReplaceEachOtherAsCancelled) {
    load(http().url("/slow/5000"));
    spinUntil([&] { return !delegate->events.empty(); });
    post(http().url("/slow/5000"), {'x'});
    load(http().url("/page/Last"));
    waitForEnd(3);
    settle();

    EXPECT_THAT(delegate->events,
                ElementsAre("start n1", "fail-provisional n1 NSURLErrorDomain -999", "start n2",
                            "fail-provisional n2 NSURLErrorDomain -999", "start n3", "commit n3", "finish n3"));
}

// A POST outlives its view: its calls complete after the view, and with an ephemeral session the
// session too, are gone. The last reference to the session's cookie manager once went then, and
// WebKit called through a null pointer.
struct ReleaseCase {
    std::string name;
    bool midBody;
};

class ReleaseDuringPostTest : public EngineTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseDuringPostTest, ReleasingTheViewIsSafeAndTheNextViewLoads) {
    testserver::SilentServer silent;
    if (GetParam().midBody) {
        post(silent.url("/upload"), std::vector<std::uint8_t>(4 << 20, 'x'));
        spinUntil([&] { return silent.connections() > 0; });
        settle();
    } else {
        post(http().url("/echo"), {'x'});
    }
    makeWebView();
    settle();

    load(http().url("/page/Next"));
    waitForEnd();
    EXPECT_THAT(delegate->events, ElementsAre("start n1", "commit n1", "finish n1"));
}

INSTANTIATE_TEST_SUITE_P(Engine, ReleaseDuringPostTest,
                         ::testing::Values(ReleaseCase{"WhileItsCookiesAreRead", false},
                                           ReleaseCase{"MidBodyToASilentServer", true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace platform::webkit::gtk::testing
