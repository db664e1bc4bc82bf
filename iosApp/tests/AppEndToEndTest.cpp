// The built app against the local demo service, watched from outside as a person and the service
// see it: the request it sends, what its window shows while the page loads and after, and what it
// writes to the system log. The app starts once; each test checks one side of that run. The whole
// program runs in namespaces of its own, so the service has port 443 and this program the system
// log's socket without privileges, and the machine's own stay untouched.
#include <gtest/gtest.h>
#include <syslog.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ScreenCapture.h"
#include "harness/DemoService.h"
#include "harness/PrivateDisplay.h"
#include "harness/PrivateNamespaces.h"
#include "harness/Subprocess.h"
#include "harness/SyslogListener.h"
#include "harness/TestProgram.h"

namespace webview::e2e {
namespace {

using namespace std::chrono_literals;
using namespace harness;
using Clock = std::chrono::steady_clock;

const std::string kStartUrl = "https://localhost/page/application-mobile";
const std::string kUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 11_1) AppleWebKit/625.20 (KHTML, like Gecko) Version/14.3.43 Safari/625.20";
// What WebKitGTK sends on its own for a plain navigation, as a bare WebKitGTK program with the same
// user agent sends it to the demo service.
const std::array<const char*, 9> kEngineHeaders = {"Accept",         "Accept-Encoding", "Accept-Language",
                                                   "Connection",     "Host",            "User-Agent",
                                                   "Sec-Fetch-Dest", "Sec-Fetch-Mode",  "Sec-Fetch-Site"};

constexpr uint32_t kBarFill = 0x6200EE;
constexpr uint32_t kBarTrack = 0xD9C2FB;  // the fill colour at alpha 0.24 over white
constexpr uint32_t kPageHeader = 0x1B4D3E;
constexpr int kBarHeight = 4;
constexpr int kWindowWidth = 390;
constexpr int kWindowHeight = 844;

// How long any one step may take: generous, since on a loaded machine the app's start alone can take
// a long while; only a run that has gone wrong waits it out.
constexpr std::chrono::milliseconds kPatience = 2min;
// The home page's slow image is held back until its load has been seen; this is only the backstop.
constexpr std::chrono::milliseconds kHeldUntilSeen = 30min;

bool looksLike(uint32_t pixel, uint32_t colour) {
    for (int shift : {0, 8, 16}) {
        const int difference = static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF);
        if (std::abs(difference) > 3) return false;
    }
    return true;
}

// Where the fill ends in row `y`, if that row is a bar across the whole width: fill from the leading
// edge, at most one blended pixel, then track.
std::optional<int> barFillEnd(const Image& image, int y) {
    int x = 0;
    while (x < image.width && looksLike(image.at(x, y), kBarFill)) ++x;
    const int fillEnd = x;
    if (x < image.width && !looksLike(image.at(x, y), kBarTrack)) ++x;
    while (x < image.width && looksLike(image.at(x, y), kBarTrack)) ++x;
    if (x != image.width) return std::nullopt;
    return fillEnd;
}

bool showsBarColours(const Image& image, int y) {
    for (int x = 0; x < image.width; ++x)
        if (looksLike(image.at(x, y), kBarFill) || looksLike(image.at(x, y), kBarTrack)) return true;
    return false;
}

// The first row of column `x` in the page header's colour.
std::optional<int> headerTop(const Image& image, int x) {
    for (int y = 0; y < image.height; ++y)
        if (looksLike(image.at(x, y), kPageHeader)) return y;
    return std::nullopt;
}

bool pagePainted(const Image& image) {
    const auto top = headerTop(image, image.width / 2);
    return top && *top <= kBarHeight;
}

bool barGone(const Image& image) { return headerTop(image, image.width / 2) == 0; }

// The first frame of the window that passes `wanted` within `timeout`; else the last one seen.
std::optional<Image> watchWindow(ScreenCapture& screen, pid_t app, const std::function<bool(const Image&)>& wanted,
                                 std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::optional<Image> last;
    while (Clock::now() < deadline) {
        if (auto frame = screen.windowOf(app)) {
            if (wanted(*frame)) return frame;
            last = std::move(frame);
        }
        std::this_thread::sleep_for(30ms);
    }
    return last;
}

bool isLine(const SyslogRecord& record, pid_t app, const std::string& message) {
    return record.pid == app && record.ident == "iosApp" && record.message == message;
}

// Why this program could not move into namespaces of its own, if it could not.
std::string whyNotPrivate;

// What one run of the app showed and said.
struct Observations {
    std::string skipAll;  // nothing could be watched
    std::string trouble;  // the run went wrong before anything could be checked
    std::vector<ServiceRequest> requests;
    std::optional<Image> whileLoading;
    std::optional<Image> afterLoad;
    std::vector<SyslogRecord> appLog;
};

Observations watchOneRun() {
    Observations seen;
    if (std::string(SERVICE_HOST) != "localhost") {
        seen.skipAll = std::string("the app is built for the service host ") + SERVICE_HOST +
                       "; the local demo service answers for localhost only";
        return seen;
    }
    if (!whyNotPrivate.empty()) {
        seen.skipAll = "the app and the demo service need namespaces of their own: " + whyNotPrivate;
        return seen;
    }
    SyslogListener log("/dev/log");
    DemoService service(DEMO_SERVICE_BINARY, 443, kHeldUntilSeen);
    if (!service.serving()) {
        seen.trouble = service.failure();
        return seen;
    }
    // Other tests' windows share the display the tests run on and could cover the app's.
    PrivateDisplay display((service.scratch() / "display.out").string());
    ScreenCapture screen(display.name());

    const auto appOutput = service.scratch() / "app.out";
    Subprocess app({.argv = {APP_BINARY},
                    .environment = {{"WEBVIEW_DEV_TRUST_CERT", service.certificatePath().string()},
                                    {"WEBVIEW_DEV_TRUST_HOST", "localhost"},
                                    {"GTK_A11Y", "none"},
                                    {"DISPLAY", display.name()},
                                    {"GDK_BACKEND", "x11"}},
                    .outputPath = appOutput.string()});

    const auto appSaid = [&] {
        std::ifstream output(appOutput);
        return std::string(std::istreambuf_iterator<char>(output), {});
    };
    if (!service.waitForRequest("/page/application-mobile", kPatience)) {
        seen.trouble = "the app sent no request in time; it said: " + appSaid();
        return seen;
    }
    seen.requests = service.requests();
    // The page cannot finish loading before the service sends its slow image (short of the app's own
    // time-out, a minute without progress).
    seen.whileLoading = watchWindow(screen, app.pid(), pagePainted, kPatience);
    service.stopHoldingBack();
    const auto finished = [&](const SyslogRecord& record) { return isLine(record, app.pid(), "didFinishNavigation"); };
    log.waitFor(finished, kPatience);
    seen.afterLoad = watchWindow(screen, app.pid(), barGone, kPatience);
    for (const auto& record : log.records())
        if (record.pid == app.pid()) seen.appLog.push_back(record);

    if (const auto exit = app.waitForExit(0ms))
        seen.trouble = "the app ended by itself (" + std::to_string(*exit) + "); it said: " + appSaid();
    app.stop();
    return seen;
}

class AppEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        seen_ = std::make_unique<Observations>();
        try {
            *seen_ = watchOneRun();
        } catch (const std::exception& error) {
            seen_->trouble = error.what();
        }
    }
    static void TearDownTestSuite() { seen_.reset(); }

    void SetUp() override {
        if (!seen_->skipAll.empty()) GTEST_SKIP() << seen_->skipAll;
        ASSERT_EQ(seen_->trouble, "");
    }

    // Keeps the frames where a person can look at them when a check fails.
    void TearDown() override {
        if (!HasFailure()) return;
        if (seen_->whileLoading) seen_->whileLoading->save("app-while-loading.ppm");
        if (seen_->afterLoad) seen_->afterLoad->save("app-after-load.ppm");
    }

    static const Observations& seen() { return *seen_; }

private:
    static inline std::unique_ptr<Observations> seen_;
};

TEST_F(AppEndToEnd, FirstRequestIsAPlainNavigationWithTheAppUserAgent) {
    ASSERT_FALSE(seen().requests.empty());
    const auto& first = seen().requests.front();
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.path, "/page/application-mobile");
    EXPECT_EQ(first.header("User-Agent"), kUserAgent);
    EXPECT_EQ(first.header("Host"), "localhost");
    for (const auto& [name, value] : first.headers)
        EXPECT_TRUE(std::any_of(kEngineHeaders.begin(), kEngineHeaders.end(),
                                [&](const char* known) { return strcasecmp(known, name.c_str()) == 0; }))
            << "a header the engine does not send on its own: " << name << ": " << value;
}

TEST_F(AppEndToEnd, ProgressBarSpansTheWindowAboveThePageWhileItLoads) {
    ASSERT_TRUE(seen().whileLoading) << "the app showed no window";
    const Image& frame = *seen().whileLoading;
    EXPECT_EQ(frame.width, kWindowWidth);
    EXPECT_EQ(frame.height, kWindowHeight);
    ASSERT_TRUE(pagePainted(frame)) << "the page was not painted while it loaded";

    std::vector<std::optional<int>> fillEnds;
    for (int y = 0; y < kBarHeight; ++y) fillEnds.push_back(barFillEnd(frame, y));
    for (int y = 0; y < kBarHeight; ++y) {
        ASSERT_TRUE(fillEnds[y]) << "row " << y << " is not a bar in the theme's colours across the window";
        EXPECT_NEAR(*fillEnds[y], *fillEnds[0], 1) << "row " << y << " is filled to another point";
    }
    EXPECT_FALSE(showsBarColours(frame, kBarHeight)) << "the bar is more than " << kBarHeight << " rows high";
    for (int x : {0, frame.width / 2, frame.width - 1}) EXPECT_EQ(headerTop(frame, x), kBarHeight) << "column " << x;
}

TEST_F(AppEndToEnd, PageFillsTheWindowFromItsTopOnceLoaded) {
    ASSERT_TRUE(seen().afterLoad) << "the app showed no window";
    const Image& frame = *seen().afterLoad;
    EXPECT_EQ(frame.width, kWindowWidth);
    EXPECT_EQ(frame.height, kWindowHeight);
    for (int y = 0; y < kBarHeight; ++y)
        EXPECT_FALSE(showsBarColours(frame, y)) << "row " << y << " still shows the bar";
    for (int x : {0, frame.width / 2, frame.width - 1}) EXPECT_EQ(headerTop(frame, x), 0) << "column " << x;
}

TEST_F(AppEndToEnd, LogsTheLoadInOrderAtInfo) {
    const std::vector<std::string> expected = {"Load url: " + kStartUrl, "didStartProvisionalNavigation",
                                               "didCommitNavigation", "didFinishNavigation"};
    const auto& log = seen().appLog;
    auto next = log.begin();
    for (const auto& line : expected) {
        next = std::find_if(next, log.end(), [&](const SyslogRecord& record) { return record.message == line; });
        ASSERT_NE(next, log.end()) << "\"" << line << "\" missing or out of order";
        EXPECT_EQ(next->ident, "iosApp");
        EXPECT_EQ(next->severity, LOG_INFO) << line;
        ++next;
    }
}

}  // namespace
}  // namespace webview::e2e

int main(int argc, char** argv) {
    if (!harness::insidePrivateNamespaces()) webview::e2e::whyNotPrivate = harness::restartInPrivateNamespaces(argv);
    return harness::runAllTestsReportingSkips(argc, argv);
}
