// The app entry under a real display: the window it opens, the wrapper's controller in it, and the
// wrapper's calls as the window changes.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/log/testing/CapturedLog.h"
#include "platform/swiftui/App.h"
#include "platform/swiftui/SafeArea.h"
#include "platform/swiftui/UIViewControllerRepresentable.h"
#include "platform/webkit/WKWebView.h"
#include "platform/webkit/WKWebViewConfiguration.h"
#include "platform/webkit/testserver/TestServer.h"

namespace platform::swiftui {
namespace {

using namespace std::chrono_literals;

class ProbeController final : public uikit::UIViewController {
public:
    ProbeController() : view_(std::make_shared<WidgetView>()) {}
    std::shared_ptr<uikit::UIView> view() override { return view_; }

private:
    struct WidgetView final : uikit::UIView {
        WidgetView() { setWidget(gtk_drawing_area_new()); }
    };
    std::shared_ptr<uikit::UIView> view_;
};

// What the app under test did; the app itself is created by appMain, so it reports here.
struct Record {
    int made = 0;
    std::vector<ProbeController*> updated;
    std::shared_ptr<ProbeController> controller;
};
Record* record = nullptr;

class ProbeWrapper final : public UIViewControllerRepresentable<ProbeController> {
public:
    std::shared_ptr<ProbeController> makeUIViewController(Context&) const override {
        ++record->made;
        record->controller = std::make_shared<ProbeController>();
        return record->controller;
    }
    void updateUIViewController(ProbeController& controller, Context&) const override {
        record->updated.push_back(&controller);
    }
};

class ProbeContent final : public View {
public:
    AnyView body() const override {
        return anyView(ProbeWrapper() | ignoresSafeArea(SafeAreaRegions::keyboard, Edge::Set::all));
    }
};

class ProbeApp final : public App {
public:
    Scene body() const override {
        return WindowGroup([] { return ProbeContent(); });
    }
};

class EmptyContent final : public View {
public:
    AnyView body() const override { return nullptr; }
};

class BrokenApp final : public App {
public:
    Scene body() const override {
        return WindowGroup([] { return EmptyContent(); });
    }
};

// Runs the steps one after another while the application runs, each until it holds, then quits it.
// A step that never holds ends the run too, marking the failure.
class Steps {
public:
    explicit Steps(std::vector<std::function<bool()>> steps) : steps_(std::move(steps)) {
        source_ = g_timeout_add(10, +[](gpointer self) { return static_cast<Steps*>(self)->tick(); }, this);
    }
    ~Steps() {
        if (source_) g_source_remove(source_);
    }
    bool finished() const { return next_ == steps_.size(); }

private:
    gboolean tick() {
        if (next_ < steps_.size() && steps_[next_]()) {
            ++next_;
            waited_ = 0ms;
        } else {
            waited_ += 10ms;
        }
        if (next_ < steps_.size() && waited_ < 5s) return G_SOURCE_CONTINUE;
        source_ = 0;
        g_application_quit(g_application_get_default());
        return G_SOURCE_REMOVE;
    }

    std::vector<std::function<bool()>> steps_;
    size_t next_ = 0;
    std::chrono::milliseconds waited_{0};
    guint source_ = 0;
};

GtkWindow* activeWindow() {
    return gtk_application_get_active_window(GTK_APPLICATION(g_application_get_default()));
}

TEST(AppMain, OpensOnePhoneSizedWindowFilledByTheWrappersViewAndUpdatesTheWrapperOnResize) {
    Record seen;
    record = &seen;
    GtkWidget* widget = nullptr;
    GtkWindow* window = nullptr;
    size_t updatesBeforeResize = 0;
    Steps steps({
        [&] {
            window = activeWindow();
            if (!window || !seen.controller) return false;
            widget = seen.controller->view()->widget();
            return gtk_widget_get_mapped(widget) && gtk_widget_get_width(widget) == WindowGroup::defaultWidth &&
                   gtk_widget_get_height(widget) == WindowGroup::defaultHeight;
        },
        [&] {
            EXPECT_EQ(gtk_window_get_child(window), widget);
            EXPECT_EQ(gtk_window_get_title(window), nullptr);
            EXPECT_TRUE(gtk_window_get_resizable(window));
            updatesBeforeResize = seen.updated.size();
            gtk_window_set_default_size(window, 500, 600);
            return true;
        },
        [&] {
            return gtk_widget_get_width(widget) == 500 && gtk_widget_get_height(widget) == 600 &&
                   seen.updated.size() > updatesBeforeResize;
        },
    });

    appMain<ProbeApp>();

    EXPECT_TRUE(steps.finished());
    EXPECT_EQ(seen.made, 1);
    ASSERT_FALSE(seen.updated.empty());
    for (ProbeController* updated : seen.updated) EXPECT_EQ(updated, seen.controller.get());
    // The window is gone once the app has ended; the controller's view is out of it.
    EXPECT_EQ(gtk_widget_get_parent(widget), nullptr);
    record = nullptr;
}

TEST(AppMain, ClosingTheWindowEndsTheApp) {
    Record seen;
    record = &seen;
    bool closed = false;
    guint closer = g_timeout_add(10, +[](gpointer closed) -> gboolean {
        GtkWindow* window = activeWindow();
        if (!window || !gtk_widget_get_mapped(GTK_WIDGET(window))) return G_SOURCE_CONTINUE;
        *static_cast<bool*>(closed) = true;
        gtk_window_close(window);
        return G_SOURCE_REMOVE;
    }, &closed);
    // Should closing fail to end the app, this ends it instead and the test fails.
    guint fallback = g_timeout_add_seconds(5, +[](gpointer) -> gboolean {
        g_application_quit(g_application_get_default());
        return G_SOURCE_REMOVE;
    }, nullptr);

    appMain<ProbeApp>();

    EXPECT_TRUE(closed);
    if (!closed) g_source_remove(closer);
    EXPECT_TRUE(g_source_remove(fallback)) << "the app ran on after its window closed";
    EXPECT_EQ(seen.made, 1);
    record = nullptr;
}

// A closed window's tasks end on a later turn of the main loop, and let go of their views only then:
// that turn comes before the app ends, so every view is released and its web engine's work ended.
TEST(AppMain, WorkLeftByTheClosedWindowRunsBeforeTheAppEnds) {
    Record seen;
    record = &seen;
    bool leftWorkRan = false;
    Steps steps({[&] {
        GtkWindow* window = activeWindow();
        if (!window || !gtk_widget_get_mapped(GTK_WIDGET(window))) return false;
        g_signal_connect_swapped(window, "destroy", G_CALLBACK(+[](bool* ran) {
            g_idle_add(+[](gpointer ran) -> gboolean {
                *static_cast<bool*>(ran) = true;
                return G_SOURCE_REMOVE;
            }, ran);
        }), &leftWorkRan);
        return true;
    }});

    appMain<ProbeApp>();

    EXPECT_TRUE(steps.finished());
    EXPECT_TRUE(leftWorkRan);
    record = nullptr;
}

// Before the scene opens the system is there: web views get WebKit while no other engine is chosen,
// and the development certificate the environment names is trusted, which the log says once.
TEST(AppMain, StartsTheSystemsWebEngineAndTrustsTheDevelopmentCertificate) {
    const webkit::testserver::TestServer server(webkit::testserver::TestServer::Scheme::Https);
    setenv("WEBVIEW_DEV_TRUST_CERT", server.certificatePath().c_str(), 1);
    setenv("WEBVIEW_DEV_TRUST_HOST", "localhost", 1);
    Record seen;
    record = &seen;
    std::string engineWidget;
    Steps steps({[&] {
        auto webView = webkit::WKWebView::initWithFrame(uikit::CGRectZero, webkit::WKWebViewConfiguration::init());
        engineWidget = G_OBJECT_TYPE_NAME(webView->widget());
        return true;
    }});
    logging::testing::CapturedLog log;

    appMain<ProbeApp>();
    unsetenv("WEBVIEW_DEV_TRUST_CERT");
    unsetenv("WEBVIEW_DEV_TRUST_HOST");

    EXPECT_TRUE(steps.finished());
    EXPECT_EQ(engineWidget, "WebKitWebView");
    std::vector<std::string> warnings;
    for (const auto& line : log.lines())
        if (line.severity == logging::Severity::Warn) warnings.push_back(line.message);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("trusting the certificate in " + server.certificatePath() + " for localhost"),
              std::string::npos)
        << warnings[0];
    record = nullptr;
}

TEST(AppMain, ContentWithoutAWrappedControllerEndsTheAppWithAnError) {
    EXPECT_THROW(appMain<BrokenApp>(), std::logic_error);
}

TEST(IgnoresSafeArea, RecordsWhatItWasGivenAndKeepsTheViewAsItsBody) {
    const ProbeWrapper wrapper;
    const ModifiedView modified = wrapper | ignoresSafeArea(SafeAreaRegions::keyboard, Edge::Set::all);
    EXPECT_EQ(modified.ignoredSafeArea(), (IgnoredSafeArea{SafeAreaRegions::keyboard, Edge::Set::all}));
    EXPECT_NE(dynamic_cast<const ProbeWrapper*>(modified.body().get()), nullptr);
    EXPECT_EQ((wrapper | ignoresSafeArea()).ignoredSafeArea(), (IgnoredSafeArea{SafeAreaRegions::all, Edge::Set::all}));
}

}  // namespace
}  // namespace platform::swiftui
