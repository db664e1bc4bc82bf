// The WebKitGTK engine when its web process ends or stops answering: the open navigation ends, the
// progress settles, scripts get the terminated error once, and the next command is carried out.
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include <gmock/gmock.h>
#include <webkit/webkit.h>

#include "EngineFixture.h"
#include "platform/coroutines/testing/RunLoop.h"

namespace platform::webkit::gtk::testing {
namespace {

using foundation::id;
using foundation::NSError;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct ProcessStat {
    int parent = 0;
    char state = '?';
    long ticks = 0;  // user and system time
    bool webProcess = false;
};

std::map<int, ProcessStat> processes() {
    std::map<int, ProcessStat> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const int pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0) continue;
        std::ifstream file(entry.path() / "stat");
        std::string line;
        if (!std::getline(file, line)) continue;
        const auto nameEnd = line.rfind(')');
        if (nameEnd == std::string::npos) continue;
        ProcessStat stat;
        stat.webProcess = line.find("(WebKitWebProces") != std::string::npos;
        std::istringstream rest(line.substr(nameEnd + 2));
        std::string skip;
        rest >> stat.state >> stat.parent;
        for (int field = 0; field < 9; ++field) rest >> skip;
        long user = 0, system = 0;
        rest >> user >> system;
        stat.ticks = user + system;
        found[pid] = stat;
    }
    return found;
}

bool descendsFromThisProcess(const std::map<int, ProcessStat>& all, int pid) {
    for (auto found = all.find(pid); found != all.end(); found = all.find(found->second.parent))
        if (found->second.parent == getpid()) return true;
    return false;
}

// The web process of this test that used the most processor time over a short while.
int busiestWebProcess() {
    const auto before = processes();
    coroutines::testing::runUntil([] { return false; }, std::chrono::milliseconds(500));
    const auto after = processes();
    int busiest = 0;
    long most = 0;
    for (const auto& [pid, stat] : after) {
        auto earlier = before.find(pid);
        if (!stat.webProcess || earlier == before.end() || !descendsFromThisProcess(after, pid)) continue;
        if (stat.ticks - earlier->second.ticks > most) std::tie(busiest, most) = std::pair{pid, stat.ticks - earlier->second.ticks};
    }
    return busiest;
}

bool runs(int pid) {
    auto all = processes();
    auto found = all.find(pid);
    return found != all.end() && found->second.state != 'Z' && found->second.state != 'X';
}

// As a crash or a kill would: the end comes from outside the engine and WebKit. Only the view under
// test has a web process that lives on; a released view's, still ending, may go the same way.
int killWebProcesses() {
    const auto all = processes();
    int killed = 0;
    for (const auto& [pid, stat] : all)
        if (stat.webProcess && runs(pid) && descendsFromThisProcess(all, pid) && kill(pid, SIGKILL) == 0) ++killed;
    return killed;
}

void expectTerminated(const std::shared_ptr<NSError>& error) {
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), "WKErrorDomain");
    EXPECT_EQ(error->code(), 2);
}

struct Death {
    std::string name;
    std::string path;
    // The report after which the web process ends, and every report until then and after.
    std::string endsAfter;
    std::vector<std::string> events;
};

void PrintTo(const Death& death, std::ostream* out) { *out << death.name; }

class WebProcessDeathTest : public EngineTest, public ::testing::WithParamInterface<Death> {};

TEST_P(WebProcessDeathTest, EndsTheOpenNavigationAndTheNextLoadWorks) {
    const auto& death = GetParam();
    load(http().url(death.path));
    spinUntil([&] { return std::ranges::find(delegate->events, death.endsAfter) != delegate->events.end(); });
    // Once the page's request is in, the web process that sent it is up, whatever the machine's load.
    spinUntil([&] {
        return std::ranges::any_of(http().requests(), [&](const auto& request) { return request.path == death.path; });
    });
    ASSERT_GT(killWebProcesses(), 0);
    settle();

    EXPECT_THAT(delegate->events, ElementsAreArray(death.events));
    EXPECT_EQ(webView->estimatedProgress(), 1.0);
    EXPECT_EQ(delegate->changes["estimatedProgress"].back(), "1");
    expectTerminated(evaluate("1 + 1").second);

    load(http().url("/page/After"));
    waitForEnd(2);
    ASSERT_GE(delegate->events.size(), 3u);
    EXPECT_THAT(std::vector(delegate->events.end() - 3, delegate->events.end()),
                ElementsAre("start n2", "commit n2", "finish n2"));
    EXPECT_EQ(evaluate("document.title").first->description(), "After");
}

INSTANTIATE_TEST_SUITE_P(
    Engine, WebProcessDeathTest,
    ::testing::Values(Death{"WhileProvisional", "/slow/5000", "start n1", {"start n1", "fail-provisional n1 WKErrorDomain 2"}},
                      Death{"AfterCommit", "/stalled", "commit n1", {"start n1", "commit n1", "fail n1 WKErrorDomain 2"}},
                      Death{"OnAShownPage", "/page/Shown", "finish n1", {"start n1", "commit n1", "finish n1"}}),
    [](const auto& info) { return info.param.name; });

using WebProcessTest = EngineTest;

// WebKit tells that its web process does not answer a few seconds after a command it sent; the engine
// then ends the process, and carries the command out.
TEST_F(WebProcessTest, ANeverReturningScriptGivesWayToALoadAStopAndARelease) {
    load(http().url("/page/Busy"));
    waitForEnd();
    int calls = 0;
    std::shared_ptr<NSError> error;
    const auto hang = [&] {
        calls = 0;
        error = nullptr;
        webView->evaluateJavaScript("while (true) {}", [&](id, std::shared_ptr<NSError> failure) {
            ++calls;
            error = std::move(failure);
        });
        settle();
    };

    hang();
    load(http().url("/page/Loaded"));
    waitForEnd(2);
    EXPECT_THAT(delegate->events, ElementsAre("start n1", "commit n1", "finish n1", "start n2", "commit n2", "finish n2"));
    EXPECT_EQ(calls, 1);
    expectTerminated(error);

    // The POST's response, fetched without the web process, is shown under the POST's navigation.
    hang();
    post(http().url("/echo"), {'x'});
    waitForEnd(3);
    EXPECT_THAT(std::vector(delegate->events.begin() + 6, delegate->events.end()),
                ElementsAre("start n3", "commit n3", "finish n3"));
    EXPECT_EQ(calls, 1);
    expectTerminated(error);
    EXPECT_EQ(evaluate("document.title").first->description(), "Echo");

    hang();
    webView->stopLoading();
    spinUntil([&] { return calls > 0; });
    expectTerminated(error);
    load(http().url("/page/AfterStop"));
    waitForEnd(4);
    EXPECT_EQ(evaluate("document.title").first->description(), "AfterStop");

    hang();
    const int busy = busiestWebProcess();
    ASSERT_NE(busy, 0);
    makeWebView();
    spinUntil([&] { return calls > 0; });
    settle();
    EXPECT_EQ(calls, 1);
    expectTerminated(error);
    EXPECT_FALSE(runs(busy)) << "the released view's web process runs on";
}

// A page whose script never returns while it loads times out; the web process, which then does not
// answer the stop, is ended rather than left busy.
TEST_F(WebProcessTest, APageStuckInItsScriptWhileLoadingTimesOutAndItsWebProcessEnds) {
    auto request = foundation::NSMutableURLRequest::initWithURL(
        foundation::NSURL::URLWithString("data:text/html,%3Cscript%3Efor(;;);%3C/script%3E"));
    request->setTimeoutInterval(3);
    load(request);
    spinUntil([&] { return std::ranges::find(delegate->events, "commit n1") != delegate->events.end(); });
    const int busy = busiestWebProcess();
    ASSERT_NE(busy, 0);

    waitForEnd();
    EXPECT_THAT(delegate->events, ElementsAre("start n1", "commit n1", "fail n1 NSURLErrorDomain -1001"));
    EXPECT_TRUE(spinUntil([&] { return !runs(busy); })) << "the web process stuck in the page's script runs on";
}

// WebKit cannot tell a page busy with a script of its own until it asks the page for something; the
// view's release still ends its web process.
TEST_F(WebProcessTest, APagesOwnEndlessScriptEndsWithItsView) {
    webView->loadHTMLString("<script>setTimeout(() => { while (true) {} }, 0)</script>",
                            foundation::NSURL::URLWithString(http().url("/endless")));
    waitForEnd();
    const int busy = busiestWebProcess();
    ASSERT_NE(busy, 0);

    makeWebView();
    settle();
    EXPECT_FALSE(runs(busy)) << "the released view's web process runs on";
}

// Records the phases and drops the engine from a failure report, as a delegate that releases its
// view on failure makes the view do.
class DroppingClient : public WebEngineClient {
public:
    explicit DroppingClient(std::unique_ptr<WebEngine>& engine) : engine_(engine) {}
    std::vector<std::string> events;

    void didStartProvisionalNavigation(NavigationID navigation) override { events.push_back("start " + std::to_string(navigation)); }
    void didCommitNavigation(NavigationID navigation) override { events.push_back("commit " + std::to_string(navigation)); }
    void didFinishNavigation(NavigationID navigation) override { events.push_back("finish " + std::to_string(navigation)); }
    void didFailProvisionalNavigation(NavigationID navigation, const std::shared_ptr<NSError>& error) override {
        events.push_back("fail-provisional " + std::to_string(navigation) + " " + std::to_string(error->code()));
        engine_.reset();
    }
    void didFailNavigation(NavigationID navigation, const std::shared_ptr<NSError>& error) override {
        events.push_back("fail " + std::to_string(navigation) + " " + std::to_string(error->code()));
        engine_.reset();
    }
    void didChangeEstimatedProgress(double) override {}
    void didChangeTitle(const std::optional<std::string>&) override {}
    void didChangeURL(const std::string&) override {}
    void didChangeBackForward(bool, bool) override {}

private:
    std::unique_ptr<WebEngine>& engine_;
};

// WebKit may find a hung web process unresponsive on its own (asking it something of its own, as for
// the user's input); the next command ends the process and the open navigation fails, and the engine
// the client drops from that report touches nothing of itself afterwards.
TEST_F(WebProcessTest, AClientMayDropTheEngineFromTheFailureACommandBrings) {
    const auto requestFor = [](const std::string& url) {
        return foundation::NSURLRequest::initWithURL(foundation::NSURL::URLWithString(url));
    };
    const std::pair<const char*, std::function<void(WebEngine&)>> commands[] = {
        {"load", [&](WebEngine& engine) { engine.loadRequest(*requestFor(http().url("/page/After"))); }},
        {"stop", [](WebEngine& engine) { engine.stopLoading(); }},
    };
    for (const auto& [name, command] : commands) {
        auto engine = webKitGtkEngineFactory({.ephemeralSessions = true})(*WKWebViewConfiguration::init());
        DroppingClient client(engine);
        engine->setClient(&client);
        engine->loadRequest(*requestFor(http().url("/stalled")));
        spinUntil([&] { return client.events.size() == 2; });
        engine->evaluateJavaScript("while (true) {}", [](id, std::shared_ptr<NSError>) {});
        auto* view = WEBKIT_WEB_VIEW(engine->widget());
        webkit_web_view_stop_loading(view);
        spinUntil([&] { return !webkit_web_view_get_is_web_process_responsive(view); });

        command(*engine);
        EXPECT_EQ(engine, nullptr) << name;
        EXPECT_THAT(client.events, ElementsAre("start 1", "commit 1", "fail 1 -999")) << name;
    }
}

}  // namespace
}  // namespace platform::webkit::gtk::testing
