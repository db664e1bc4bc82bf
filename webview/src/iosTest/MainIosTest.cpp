// The app shell and the UI module's entry under a real display: what the first call into the module
// sets up, that every host controller is a world of its own, that the wrapper never touches its
// controller again, and the app's one window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "iosApp/ContentView.h"
#include "iosApp/HostControllerView.h"
#include "iosApp/iOSApp.h"
#include "main.ios.h"
#include "platform/coroutines/testing/RunLoop.h"
#include "platform/glib/Owned.h"
#include "platform/log/testing/CapturedLog.h"
#include "platform/swiftui/SafeArea.h"
#include "platform/uikit/CGGeometry.h"
#include "platform/webkit/WKWebView.h"
#include "platform/webkit/testing/ScriptedEngine.h"
#include "sample/BasicWebViewSample.h"

namespace webview {
namespace {

using namespace std::chrono_literals;
using platform::logging::Severity;
using platform::logging::testing::CapturedLog;
using platform::logging::testing::LogLine;
using platform::webkit::testing::ScriptedWeb;

// GTK, started once per process as the app framework starts it.
void startGtk() {
    static const bool started = (gtk_init(), true);
    (void)started;
}

std::vector<LogLine> warnings(const std::vector<LogLine>& lines) {
    std::vector<LogLine> found;
    for (const LogLine& line : lines)
        if (line.severity == Severity::Warn) found.push_back(line);
    return found;
}

// A window showing one controller's view, as the app's window would.
class ShownController {
public:
    explicit ShownController(std::shared_ptr<platform::uikit::UIViewController> controller)
        : controller_(std::move(controller)), window_(platform::glib::retain(GTK_WINDOW(gtk_window_new()))) {
        gtk_window_set_default_size(window_.get(), 390, 844);
        gtk_window_set_child(window_.get(), controller_->view()->widget());
        gtk_window_present(window_.get());
    }
    ~ShownController() {
        gtk_window_destroy(window_.get());
        controller_.reset();
        platform::coroutines::testing::runUntilIdle();
    }
    platform::uikit::UIViewController& controller() { return *controller_; }

private:
    std::shared_ptr<platform::uikit::UIViewController> controller_;
    platform::glib::Owned<GtkWindow> window_;
};

bool isServicePageRequest(const platform::webkit::testing::RecordedRequest& request) {
    return request.url == serviceStartUrl && request.method == "GET" && request.userAgent == serviceUserAgent;
}

// The engine and the trust in a development certificate are the system's, started with the app: the
// module's entry neither chooses an engine nor reads the environment.
TEST(MainViewController, LeavesTheEngineAndTheTrustAsItFindsThem) {
    startGtk();
    ScriptedWeb web;
    web.install();
    setenv("WEBVIEW_DEV_TRUST_CERT", "unread.pem", 1);
    setenv("WEBVIEW_DEV_TRUST_HOST", "localhost", 1);
    CapturedLog log;
    MainViewController();
    unsetenv("WEBVIEW_DEV_TRUST_CERT");
    unsetenv("WEBVIEW_DEV_TRUST_HOST");

    EXPECT_TRUE(warnings(log.lines()).empty());
    // The engine chosen before is still the one web views get.
    auto webView = platform::webkit::WKWebView::initWithFrame(platform::uikit::CGRectZero,
                                                              platform::webkit::WKWebViewConfiguration::init());
    EXPECT_EQ(web.engines().size(), 1u);
}

TEST(MainViewController, EachCallGivesAControllerWithAScreenOfItsOwn) {
    startGtk();
    ScriptedWeb web;
    web.install();
    auto first = std::make_unique<ShownController>(MainViewController());
    ShownController second(MainViewController());

    EXPECT_NE(&first->controller(), &second.controller());
    EXPECT_NE(first->controller().view(), second.controller().view());
    ASSERT_NE(first->controller().view()->widget(), nullptr);
    EXPECT_NE(first->controller().view()->widget(), second.controller().view()->widget());

    // Each screen creates its own web view and loads the service page in it.
    ASSERT_TRUE(platform::coroutines::testing::runUntil([&] { return web.requests().size() == 2; }, 5s));
    EXPECT_EQ(web.engines().size(), 2u);
    for (const auto& request : web.requests()) EXPECT_TRUE(isServicePageRequest(request)) << request.url;

    // Ending one leaves the other's web view alone.
    platform::webkit::testing::ScriptedEngine* kept = web.engines()[1];
    first.reset();
    ASSERT_EQ(web.engines().size(), 1u);
    EXPECT_EQ(web.engines()[0], kept);
}

TEST(GetPlatformName, IsIOS) {
    EXPECT_EQ(getPlatformName(), "iOS");
    EXPECT_EQ(getPlatformName(), "iOS");
}

TEST(HostControllerView, MakesANewHostControllerEachTime) {
    startGtk();
    ScriptedWeb web;
    web.install();
    HostControllerView wrapper;
    HostControllerView::Context context;
    auto first = wrapper.makeUIViewController(context);
    auto second = wrapper.makeUIViewController(context);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first->view()->widget(), second->view()->widget());
}

TEST(HostControllerView, UpdateLeavesTheShownControllerExactlyAsItWas) {
    startGtk();
    ScriptedWeb web;
    web.install();
    HostControllerView wrapper;
    HostControllerView::Context context;
    ShownController shown(wrapper.makeUIViewController(context));
    // The load may well end before the window first lays the view out.
    ASSERT_TRUE(platform::coroutines::testing::runUntil(
        [&] {
            return web.requests().size() == 1 && !web.engines()[0]->isLoading() &&
                   gtk_widget_get_width(shown.controller().view()->widget()) > 0;
        },
        5s));

    struct Snapshot {
        std::shared_ptr<platform::uikit::UIView> view;
        GtkWidget* widget;
        GtkWidget* parent;
        platform::uikit::CGRect frame;
        bool interactive;
        int width;
        int height;
        size_t engineCalls;
        size_t engines;
        bool operator==(const Snapshot&) const = default;
    };
    auto snapshot = [&] {
        auto view = shown.controller().view();
        return Snapshot{view,
                        view->widget(),
                        gtk_widget_get_parent(view->widget()),
                        view->frame(),
                        view->isUserInteractionEnabled(),
                        gtk_widget_get_width(view->widget()),
                        gtk_widget_get_height(view->widget()),
                        web.calls().size(),
                        web.engines().size()};
    };
    const Snapshot before = snapshot();

    wrapper.updateUIViewController(shown.controller(), context);
    platform::coroutines::testing::runUntilIdle();

    const Snapshot after = snapshot();
    EXPECT_EQ(after.view, before.view);
    EXPECT_EQ(after.widget, before.widget);
    EXPECT_EQ(after.parent, before.parent);
    EXPECT_EQ(after.frame, before.frame);
    EXPECT_EQ(after.interactive, before.interactive);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(after.engineCalls, before.engineCalls);
    EXPECT_EQ(after.engines, before.engines);
}

TEST(ContentView, IsTheHostControllerExtendingUnderTheKeyboardOnEveryEdge) {
    const auto body = ContentView().body();
    const auto* modified = dynamic_cast<const platform::swiftui::ModifiedView*>(body.get());
    ASSERT_NE(modified, nullptr);
    EXPECT_EQ(modified->ignoredSafeArea(), (platform::swiftui::IgnoredSafeArea{platform::swiftui::SafeAreaRegions::keyboard,
                                                                               platform::swiftui::Edge::Set::all}));
    EXPECT_NE(dynamic_cast<const HostControllerView*>(modified->body().get()), nullptr);
}

// Polls while the application runs; quits it once the condition holds or after five seconds.
class QuitWhen {
public:
    explicit QuitWhen(std::function<bool()> condition) : condition_(std::move(condition)) {
        source_ = g_timeout_add(10, +[](gpointer self) { return static_cast<QuitWhen*>(self)->tick(); }, this);
    }
    ~QuitWhen() {
        if (source_) g_source_remove(source_);
    }
    bool held() const { return held_; }

private:
    gboolean tick() {
        held_ = condition_();
        if (!held_ && ++ticks_ < 500) return G_SOURCE_CONTINUE;
        source_ = 0;
        g_application_quit(g_application_get_default());
        return G_SOURCE_REMOVE;
    }

    std::function<bool()> condition_;
    bool held_ = false;
    int ticks_ = 0;
    guint source_ = 0;
};

TEST(IOSApp, OpensOnePhoneSizedWindowFilledByTheServicePage) {
    startGtk();
    ScriptedWeb web;
    web.install();
    GtkWidget* child = nullptr;
    QuitWhen opened([&] {
        GtkWindow* window = gtk_application_get_active_window(GTK_APPLICATION(g_application_get_default()));
        if (!window) return false;
        child = gtk_window_get_child(window);
        return child && gtk_widget_get_mapped(child) && gtk_widget_get_width(child) == 390 &&
               gtk_widget_get_height(child) == 844 && web.requests().size() == 1;
    });

    platform::swiftui::appMain<iOSApp>();
    platform::coroutines::testing::runUntilIdle();

    ASSERT_TRUE(opened.held());
    EXPECT_TRUE(isServicePageRequest(web.requests()[0])) << web.requests()[0].url;
    // The app has ended: its controller, and with it the web view, is gone.
    EXPECT_TRUE(web.engines().empty());
}

}  // namespace
}  // namespace webview
