/*
 * Checks the adapter that turns the shared web view calls into calls on a WebKit-style view, using
 * a fake engine that only records. Each test reads what reached the engine (calls, requests, HTML
 * loads, stored script completions) and what went to the captured log. Script completions are run
 * by hand, so tests can check logging and callbacks both before and after the engine answers.
 */
#include "web/IOSWebView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/log/testing/CapturedLog.h"
#include "web/FakeEngine.h"
#include "web/LogLinePrinter.h"

namespace webview {
namespace {

using platform::foundation::NSError;
using platform::logging::Severity;
using platform::logging::testing::CapturedLog;
using platform::logging::testing::LogLine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::FakeWebView;

// Members are built in order: the fake view, then the adapter over it, then the log capture.
// Anything the adapter logs while it is being built therefore falls before the capture starts.
class AdapterTest : public ::testing::Test {
protected:
    FakeWebView web;
    IOSWebView adapter{web.view};
    CapturedLog log;
};

TEST(AdapterTexts, AreExactlyTheViewportHeaderAndTheThirteenLinesOfTheStyleScript) {
    // The header is 143 characters; with the 279 of the style script this gives the 422 of the
    // empty-markup load below.
    EXPECT_EQ(IOSWebView::viewportHeader.size(), 143u);
    EXPECT_EQ(IOSWebView::viewportHeader,
              "<header><meta name='viewport' content='width=device-width, initial-scale=1.0, maximum-scale=1.0, "
              "minimum-scale=1.0, user-scalable=no'></header>");

    // Each pair is a count of leading spaces and a text. The lines are joined with newlines and no
    // trailing one, so 13 lines give 12 newlines.
    const std::vector<std::pair<int, std::string>> lines = {
        {0, "javascript:(function() {"},
        {4, ""},
        {8, "var node = document.createElement('style');"},
        {0, ""},
        {8, "node.type = 'text/css';"},
        {8, "node.innerHTML = 'body {"},
        {12, "color: white;"},
        {12, "background-color: black;"},
        {8, "}';"},
        {0, ""},
        {8, "document.head.appendChild(node);"},
        {5, ""},
        {4, "})()"},
    };
    std::string expected;
    for (const auto& [spaces, text] : lines) {
        if (!expected.empty()) expected += '\n';
        expected += std::string(spaces, ' ') + text;
    }
    EXPECT_EQ(IOSWebView::styleScript, expected);
    EXPECT_EQ(IOSWebView::styleScript.size(), 279u);
    EXPECT_EQ(std::ranges::count(IOSWebView::styleScript, '\n'), 12);
}

TEST_F(AdapterTest, LoadHtmlPutsTheMarkupBetweenTheFixedTextsWithNothingBetween) {
    // Empty markup is still loaded, because only a missing html is rejected; the result is the
    // header followed directly by the script.
    adapter.loadHtml("", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    adapter.loadHtml("<p>hi</p>", std::nullopt, std::nullopt, std::nullopt, std::nullopt);

    ASSERT_EQ(web.engine->htmlLoads.size(), 2u);
    EXPECT_EQ(web.engine->htmlLoads[0].html.size(), 422u);
    // 143 + 0 + 279 = 422 characters.
    EXPECT_EQ(web.engine->htmlLoads[0].html,
              std::string(IOSWebView::viewportHeader) + std::string(IOSWebView::styleScript));
    EXPECT_EQ(web.engine->htmlLoads[1].html,
              std::string(IOSWebView::viewportHeader) + "<p>hi</p>" + std::string(IOSWebView::styleScript));
    EXPECT_THAT(log.messages(), IsEmpty());
}

TEST_F(AdapterTest, LoadHtmlWithoutHtmlLogsAnErrorAndLeavesWebKitAlone) {
    // Every other argument is given, which shows that the missing html alone decides. No engine
    // call follows the error line.
    adapter.loadHtml(std::nullopt, "https://base.test/", "text/html", "utf-8", "https://history.test/");

    EXPECT_THAT(log.lines(), ElementsAre(LogLine{Severity::Error, "LoadHtml: html is null"}));
    EXPECT_THAT(web.engine->calls, IsEmpty());
}

TEST_F(AdapterTest, LoadHtmlPassesAParsableBaseUrlAndDropsAMissingOrUnparsableOne) {
    // Each case pairs the base URL given with the base URL expected at the engine. An empty string
    // and text that does not parse both go out as no base, while the markup is still loaded.
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
        {std::nullopt, std::nullopt},
        {"not a url", std::nullopt},
        {"", std::nullopt},
        {"https://base.test/dir/", "https://base.test/dir/"},
    };
    for (const auto& [baseUrl, sentBase] : cases) {
        // A fresh view per case makes each load the only entry, so index 0 belongs to this case.
        FakeWebView fresh;
        IOSWebView(fresh.view).loadHtml("<p/>", baseUrl, std::nullopt, std::nullopt, std::nullopt);
        ASSERT_EQ(fresh.engine->htmlLoads.size(), 1u) << baseUrl.value_or("null");
        EXPECT_EQ(fresh.engine->htmlLoads[0].baseURL, sentBase) << baseUrl.value_or("null");
        EXPECT_EQ(fresh.engine->htmlLoads[0].html,
                  std::string(IOSWebView::viewportHeader) + "<p/>" + std::string(IOSWebView::styleScript));
    }
}

TEST_F(AdapterTest, LoadHtmlIgnoresMimeTypeEncodingAndHistoryUrl) {
    adapter.loadHtml("<b>x</b>", "https://base.test/", std::nullopt, std::nullopt, std::nullopt);
    // The second call sets mime type, encoding and history URL, yet its load equals the first, so
    // none of these three reaches the engine.
    adapter.loadHtml("<b>x</b>", "https://base.test/", "application/xhtml+xml", "latin1", "https://history.test/");

    ASSERT_EQ(web.engine->htmlLoads.size(), 2u);
    EXPECT_EQ(web.engine->htmlLoads[1].html, web.engine->htmlLoads[0].html);
    EXPECT_EQ(web.engine->htmlLoads[1].baseURL, web.engine->htmlLoads[0].baseURL);
    EXPECT_THAT(web.engine->calls, ElementsAre("loadHTMLString", "loadHTMLString"));
}

TEST_F(AdapterTest, LoadUrlLogsFirstThenSendsOneGetRequest) {
    // The extra header goes through as the request's only header field, and the request has no
    // body.
    adapter.loadUrl("https://a.test/page?q=1", {{"X-Extra", "yes"}});

    EXPECT_THAT(log.lines(), ElementsAre(LogLine{Severity::Info, "Load url: https://a.test/page?q=1"}));
    ASSERT_EQ(web.engine->requests.size(), 1u);
    const auto& request = web.engine->requests[0];
    EXPECT_EQ(request.url, "https://a.test/page?q=1");
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.body, std::nullopt);
    EXPECT_EQ(request.headers, (std::map<std::string, std::string>{{"X-Extra", "yes"}}));
}

TEST_F(AdapterTest, AnUnparsableUrlIsLoggedAndLoadsNothing) {
    // loadUrl logs its Info line before parsing the URL and postUrl does not, so only postUrl's
    // warning appears for it.
    adapter.loadUrl("not a url", {});
    adapter.postUrl("not a url either", {1, 2});

    EXPECT_THAT(log.lines(), ElementsAre(LogLine{Severity::Info, "Load url: not a url"},
                                         LogLine{Severity::Warn, "Not a URL, nothing loaded: not a url"},
                                         LogLine{Severity::Warn, "Not a URL, nothing loaded: not a url either"}));
    EXPECT_THAT(web.engine->calls, IsEmpty());
}

TEST_F(AdapterTest, PostUrlSendsThePostDataAsTheBodyAndLogsNothing) {
    // Bytes are signed here, so -1 becomes body byte 0xff, and the embedded zero shows the body is
    // kept by length rather than cut at a nul. Empty post data still gives an empty body, not an
    // absent one.
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {{}, ""},
        {{'a', '=', '1'}, "a=1"},
        {{-1, 0, 127}, std::string("\xff\x00\x7f", 3)},
    };
    for (const auto& [postData, body] : cases) adapter.postUrl("https://a.test/form", postData);

    ASSERT_EQ(web.engine->requests.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& request = web.engine->requests[i];
        EXPECT_EQ(request.url, "https://a.test/form");
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.body, cases[i].second) << "case " << i;
        EXPECT_THAT(request.headers, IsEmpty());
    }
    EXPECT_THAT(log.messages(), IsEmpty());
}

TEST_F(AdapterTest, HistoryAndStopCommandsEachSendTheirMessageUnconditionally) {
    // canGoBack is false, yet goBack still reaches the engine: the adapter does not check history
    // before sending.
    ASSERT_FALSE(web.view->canGoBack());
    adapter.goBack();
    adapter.goForward();
    adapter.reload();
    adapter.stopLoading();

    EXPECT_THAT(web.engine->calls, ElementsAre("goBack", "goForward", "reload", "stopLoading"));
    EXPECT_THAT(log.messages(), IsEmpty());
}

TEST_F(AdapterTest, CanGoBackAndForwardReadTheViewAtTheTimeOfTheCall) {
    EXPECT_FALSE(adapter.canGoBack());
    EXPECT_FALSE(adapter.canGoForward());
    // The fake engine reports history through the view's client; the adapter's answers follow each
    // report, so it reads the view at call time.
    web.engine->report().didChangeBackForward(true, false);
    EXPECT_TRUE(adapter.canGoBack());
    EXPECT_FALSE(adapter.canGoForward());
    web.engine->report().didChangeBackForward(false, true);
    EXPECT_FALSE(adapter.canGoBack());
    EXPECT_TRUE(adapter.canGoForward());
}

// One script outcome: what the engine hands back, the single log line expected, and the text
// passed to the caller's callback.
struct ScriptOutcome {
    const char* name;
    platform::foundation::id result;
    std::shared_ptr<NSError> error;
    LogLine line;
    std::string callbackText;
};

TEST_F(AdapterTest, EvaluateJavaScriptReportsEachOutcomeOnceAndAnErrorWins) {
    const auto error = NSError::errorWithDomain("WKErrorDomain", 4, "A JavaScript exception occurred");
    // A null result logs the word null but gives the callback an empty string. An error, with or
    // without a result, logs at Error with its full description and passes only the error's
    // message.
    const std::vector<ScriptOutcome> outcomes = {
        {"text", platform::foundation::NSString::stringWithString("ok"), nullptr,
         {Severity::Info, "evaluateJavaScript result: ok"}, "ok"},
        {"number", platform::foundation::NSNumber::numberWithLongLong(42), nullptr,
         {Severity::Info, "evaluateJavaScript result: 42"}, "42"},
        {"nothing", nullptr, nullptr, {Severity::Info, "evaluateJavaScript result: null"}, ""},
        {"error", nullptr, error, {Severity::Error, "evaluateJavaScript error: " + error->description()},
         "A JavaScript exception occurred"},
        {"result and error", platform::foundation::NSString::stringWithString("ok"), error,
         {Severity::Error, "evaluateJavaScript error: " + error->description()}, "A JavaScript exception occurred"},
    };
    for (const auto& outcome : outcomes) {
        // A fresh view, log and list per outcome, so each check sees exactly one completion and
        // one line.
        FakeWebView fresh;
        CapturedLog lines;
        std::vector<std::string> received;
        IOSWebView(fresh.view).evaluateJavaScript("f()", [&](std::string text) { received.push_back(std::move(text)); });
        // Nothing is logged when the script is sent; all logging happens inside the completion.
        EXPECT_THAT(lines.messages(), IsEmpty()) << outcome.name << ": nothing is logged before the completion";
        ASSERT_EQ(fresh.engine->completions.size(), 1u) << outcome.name;

        // Runs the stored completion by hand, as the engine would when the script ends.
        fresh.engine->completions[0](outcome.result, outcome.error);
        EXPECT_THAT(lines.lines(), ElementsAre(outcome.line)) << outcome.name;
        EXPECT_THAT(received, ElementsAre(outcome.callbackText)) << outcome.name;
    }
}

TEST_F(AdapterTest, EvaluateJavaScriptWithoutCallbackStillPassesAHandlerAndLogs) {
    // A null callback still gives the engine a working completion, so the result is logged even
    // though there is no callback to receive it.
    adapter.evaluateJavaScript("1 + 1", nullptr);
    EXPECT_THAT(web.engine->calls, ElementsAre("evaluateJavaScript 1 + 1"));
    ASSERT_EQ(web.engine->completions.size(), 1u);
    ASSERT_TRUE(web.engine->completions[0]);

    web.engine->completions[0](platform::foundation::NSNumber::numberWithLongLong(2), nullptr);
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{Severity::Info, "evaluateJavaScript result: 2"}));
}

// The stored completion does not need the adapter to be alive: run after the adapter is destroyed,
// it still reaches the caller's callback.
TEST_F(AdapterTest, APendingCompletionOutlivesTheAdapter) {
    std::string received = "none";
    {
        IOSWebView shortLived(web.view);
        shortLived.evaluateJavaScript("f()", [&](std::string text) { received = std::move(text); });
    }
    web.engine->completions.at(0)(platform::foundation::NSString::stringWithString("late"), nullptr);
    EXPECT_EQ(received, "late");
}

}  // namespace
}  // namespace webview
