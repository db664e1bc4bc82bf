/*
 * Drives WKWebViewObserver through observeValueForKeyPath with hand-built change records and
 * checks two outputs: the field writes a WriteLog records and the Info lines CapturedLog captures.
 * For the five handled key paths, a notification logs "Observe <keyPath> Changed <value>". When
 * the record's new value has the kind that path takes, it also writes one state or navigator
 * field. Otherwise it logs null and writes nothing. The last two tests go through a FakeWebView
 * instead, registering with addObservers and removeObservers, to show that engine reports reach
 * the observer only while its paths are registered.
 */
#include "web/WKWebViewObserver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/coroutines/testing/RunLoop.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNull.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/log/testing/CapturedLog.h"
#include "web/FakeEngine.h"
#include "web/IOSWebViewHost.h"
#include "web/LogLinePrinter.h"
#include "web/WebViewStateWriter.h"
#include "web/WriteLog.h"

namespace webview {
namespace {

using platform::foundation::id;
using platform::foundation::NSDictionary;
using platform::foundation::NSNumber;
using platform::foundation::NSString;
using platform::foundation::NSURL;
using platform::logging::Severity;
using platform::logging::testing::CapturedLog;
using platform::logging::testing::LogLine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds a change record with kind 1 and the value under "new". The test whose record has no "new"
// entry logs null, which shows the observer takes its value from that key.
std::shared_ptr<NSDictionary> changeTo(const id& value) {
    return NSDictionary::dictionaryWithDictionary({{"kind", NSNumber::numberWithLongLong(1)}, {"new", value}});
}

// One observer bound to state and navigator. log captures from construction, while writes records
// nothing until a test calls followAll, so any setup done before that is not in its entries.
class ObserverTest : public ::testing::Test {
protected:
    // Cancels the scope the navigator was made with and drains the run loop, so nothing launched
    // in it keeps running once the members are destroyed.
    ~ObserverTest() override {
        scope.cancel();
        platform::coroutines::testing::runUntilIdle();
    }
    // Object and context are passed as null; every test here shows the observer decides from the
    // key path and the change record alone.
    void notify(const std::optional<std::string>& keyPath, const std::shared_ptr<NSDictionary>& change) {
        observer->observeValueForKeyPath(keyPath, nullptr, change, nullptr);
    }

    std::shared_ptr<WebViewState> state = std::make_shared<WebViewState>(WebContent::Url{"https://start.test/", {}});
    platform::coroutines::CoroutineScope scope = platform::coroutines::CoroutineScope::create();
    std::shared_ptr<WebViewNavigator> navigator = std::make_shared<WebViewNavigator>(scope);
    std::shared_ptr<WKWebViewObserver> observer = std::make_shared<WKWebViewObserver>(state, navigator);
    CapturedLog log;
    testing::WriteLog writes;
};

TEST_F(ObserverTest, AProgressOfOneOrMoreEndsInFinishedAndNaNStaysLoading) {
    struct Case {
        double progress;
        std::vector<std::string> writes;
    };
    const std::vector<Case> cases = {
        {0.5, {"loadingState=Loading(progress=0.5)"}},
        {1.0, {"loadingState=Loading(progress=1.0)", "loadingState=Finished"}},
        {1.5, {"loadingState=Loading(progress=1.5)", "loadingState=Finished"}},
        {0.1, {"loadingState=Loading(progress=0.1)"}},
        {std::numeric_limits<double>::quiet_NaN(), {"loadingState=Loading(progress=NaN)"}},
    };
    // A fresh state, observer and write log per case, so each case starts from the same initial
    // loading state and its entries are read apart from every other case. The log is cleared for
    // the same reason.
    for (const auto& [progress, expected] : cases) {
        auto fresh = std::make_shared<WebViewState>(WebContent::Url{"https://start.test/", {}});
        WKWebViewObserver watching(fresh, navigator);
        testing::WriteLog freshWrites;
        freshWrites.followAll(*fresh, *navigator);
        log.clear();
        // Kept so that the expected log line is built from this number's own description instead
        // of a hand-written text.
        const auto number = NSNumber::numberWithDouble(progress);

        watching.observeValueForKeyPath("estimatedProgress", nullptr, changeTo(number), nullptr);

        EXPECT_EQ(freshWrites.entries, expected) << progress;
        // The log shows the value as the NSNumber describes it, while the write shows the state's
        // own format, such as 1.0 or NaN.
        EXPECT_THAT(log.lines(), ElementsAre(LogLine{Severity::Info, "Observe estimatedProgress Changed " + number->description()}))
            << progress;
    }
    // The same float the delegate's commit writes for 0.1.
    notify("estimatedProgress", changeTo(NSNumber::numberWithDouble(0.1)));
    // The state keeps progress as a float, so 0.1 arrives narrowed and is compared with
    // static_cast<float>(0.1), not with the double 0.1.
    EXPECT_EQ(state->loadingState(), LoadingState(LoadingState::Loading{static_cast<float>(0.1)}));
}

// An empty title is still a present string, so it is written as "pageTitle=" and logged with
// nothing after "Changed".
TEST_F(ObserverTest, APresentValueIsLoggedAndWrittenWhateverItIs) {
    // Set before followAll, so the later canGoBack=false is a change from the navigator's current
    // value.
    WebViewNavigatorHost::setCanGoBack(*navigator, true);
    writes.followAll(*state, *navigator);
    const auto yes = NSNumber::numberWithBool(true);
    const auto no = NSNumber::numberWithBool(false);

    notify("title", changeTo(NSString::stringWithString("Page")));
    notify("title", changeTo(NSString::stringWithString("")));
    notify("URL", changeTo(NSURL::URLWithString("https://a.test/x?y=1")));
    notify("canGoBack", changeTo(no));
    notify("canGoForward", changeTo(yes));

    EXPECT_THAT(writes.entries, ElementsAre("pageTitle=Page", "pageTitle=", "lastLoadedUrl=https://a.test/x?y=1",
                                            "canGoBack=false", "canGoForward=true"));
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{Severity::Info, "Observe title Changed Page"},
                                         LogLine{Severity::Info, "Observe title Changed "},
                                         LogLine{Severity::Info, "Observe URL Changed https://a.test/x?y=1"},
                                         LogLine{Severity::Info, "Observe canGoBack Changed " + no->description()},
                                         LogLine{Severity::Info, "Observe canGoForward Changed " + yes->description()}));
}

// Every field is given a non-default value first, so that a field left untouched is visible
// afterwards in the state itself.
TEST_F(ObserverTest, AMissingOrForeignValueIsLoggedAsNullAndKeepsTheField) {
    WebViewStateWriter::setLoadingState(*state, LoadingState::Loading{0.3f});
    WebViewStateWriter::setPageTitle(*state, "Old title");
    WebViewStateWriter::setLastLoadedUrl(*state, "https://old.test/");
    WebViewNavigatorHost::setCanGoBack(*navigator, true);
    WebViewNavigatorHost::setCanGoForward(*navigator, true);
    writes.followAll(*state, *navigator);

    // Each handled key path paired with a value of a kind it does not take. For example, the
    // string "0.5" for estimatedProgress is not read as a number.
    const std::vector<std::pair<const char*, id>> foreignValues = {
        {"estimatedProgress", NSString::stringWithString("0.5")},
        {"title", NSNumber::numberWithLongLong(7)},
        {"URL", NSString::stringWithString("https://new.test/")},
        {"canGoBack", NSString::stringWithString("YES")},
        {"canGoForward", NSURL::URLWithString("https://new.test/")},
    };
    for (const auto& [keyPath, foreign] : foreignValues) {
        // Four malformed records per key path: no record at all, a record without "new", NSNull as
        // the value, and the foreign value.
        const std::vector<std::pair<const char*, std::shared_ptr<NSDictionary>>> changes = {
            {"no change record", nullptr},
            {"no new value", NSDictionary::dictionaryWithDictionary({{"kind", NSNumber::numberWithLongLong(1)}})},
            {"NSNull", changeTo(platform::foundation::NSNull::null())},
            {"another kind", changeTo(foreign)},
        };
        for (const auto& [name, change] : changes) {
            log.clear();
            notify(keyPath, change);
            EXPECT_THAT(log.lines(), ElementsAre(LogLine{Severity::Info, std::string("Observe ") + keyPath + " Changed null"}))
                << keyPath << ", " << name;
        }
    }
    // Writes were followed after setup, so a write from any of the 5 × 4 = 20 notifications would
    // appear here.
    EXPECT_THAT(writes.entries, IsEmpty());
    EXPECT_EQ(state->pageTitle(), std::optional<std::string>("Old title"));
    EXPECT_EQ(state->lastLoadedUrl(), std::optional<std::string>("https://old.test/"));
}

// Matching is exact and case-sensitive: a null path, other casing, the empty string, an unhandled
// property and a trailing space neither log nor write.
TEST_F(ObserverTest, OnlyTheFiveKeyPathsSpelledExactlyAreHandled) {
    writes.followAll(*state, *navigator);
    const std::vector<std::optional<std::string>> others = {std::nullopt, "url", "Title", "estimatedprogress", "cangoback",
                                                            "", "loading", "URL "};
    for (const auto& keyPath : others) notify(keyPath, changeTo(NSString::stringWithString("https://x.test/")));

    EXPECT_THAT(log.lines(), IsEmpty());
    EXPECT_THAT(writes.entries, IsEmpty());
}

TEST_F(ObserverTest, RegisteredKeyPathsReportUntilTheyAreRemoved) {
    // host::observedKeyPaths gives the five handled paths, in this order.
    EXPECT_THAT(host::observedKeyPaths(), ElementsAre("estimatedProgress", "title", "URL", "canGoBack", "canGoForward"));
    testing::FakeWebView web;
    writes.followAll(*state, *navigator);
    // flags sets progress and both history flags together: true gives 0.5 and true/true, false
    // gives 0.25 and false/false. The URL also changes, so every field differs between the two
    // rounds and any write after removal would show.
    const auto changeEverything = [&](const std::string& url, bool flags) {
        web.engine->report().didChangeEstimatedProgress(flags ? 0.5 : 0.25);
        web.engine->report().didChangeTitle(url);
        web.engine->report().didChangeURL(url);
        web.engine->report().didChangeBackForward(flags, flags);
    };

    addObservers(*web.view, observer, host::observedKeyPaths());
    changeEverything("https://a.test/", true);
    EXPECT_THAT(writes.entries, ElementsAre("loadingState=Loading(progress=0.5)", "pageTitle=https://a.test/",
                                            "lastLoadedUrl=https://a.test/", "canGoBack=true", "canGoForward=true"));

    writes.entries.clear();
    removeObservers(*web.view, observer, host::observedKeyPaths());
    changeEverything("https://b.test/", false);
    EXPECT_THAT(writes.entries, IsEmpty());
    // A second removal of a path already removed throws invalid_argument, which confirms that the
    // earlier call really unregistered it.
    EXPECT_THROW(removeObservers(*web.view, observer, {"title"}), std::invalid_argument) << "each one was removed";
}

// The list is used as given. An empty list registers nothing and removes nothing without throwing.
// A path listed twice is registered twice, so one title change logs two lines and needs two
// removals.
TEST_F(ObserverTest, RegistrationTakesTheListAsGiven) {
    testing::FakeWebView web;
    addObservers(*web.view, observer, {});
    web.engine->report().didChangeTitle("Nobody listens");
    EXPECT_THAT(log.lines(), IsEmpty());
    EXPECT_NO_THROW(removeObservers(*web.view, observer, {}));

    addObservers(*web.view, observer, {"title", "title"});
    web.engine->report().didChangeTitle("Twice");
    EXPECT_THAT(log.messages(), ElementsAre("Observe title Changed Twice", "Observe title Changed Twice"));
    removeObservers(*web.view, observer, {"title", "title"});
}

}  // namespace
}  // namespace webview
