// The GTK host under a real display: what it paints, where it puts native widgets, that the UI
// composes before the view is shown anywhere, and that the controller's end takes the native widgets
// out and releases them.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <source_location>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/coroutines/Task.h"
#include "platform/coroutines/testing/RunLoop.h"
#include "platform/glib/Owned.h"
#include "platform/log/testing/CapturedLog.h"
#include "platform/ui/HostingViewController.h"
#include "platform/ui/Effects.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/State.h"
#include "platform/ui/Theme.h"
#include "platform/ui/NativeView.h"

namespace platform::ui {
namespace {

using namespace std::chrono_literals;

// The window's default size; the test waits until the canvas has reached windowWidth before
// measuring, so every x checked below is relative to these values.
constexpr int windowWidth = 320;
constexpr int windowHeight = 240;
// 0xRRGGBB: the colour ColouredView paints, expected wherever the native widget covers the canvas.
constexpr uint32_t nativeColour = 0x20A040;

// A native view painted in one flat colour.
class ColouredView final : public uikit::UIView {
public:
    // Builds a drawing area and hands it to setWidget, which takes its own reference by sinking
    // the floating one, so the view owns the widget.
    ColouredView() {
        GtkWidget* area = gtk_drawing_area_new();
        gtk_drawing_area_set_draw_func(
            GTK_DRAWING_AREA(area),
            [](GtkDrawingArea*, cairo_t* cr, int, int, gpointer) {
                // Splits the packed colour into channels scaled to 0..1; for 0x20A040 that is
                // 0x20/255 red, 0xA0/255 green and 0x40/255 blue.
                cairo_set_source_rgb(cr, ((nativeColour >> 16) & 0xFF) / 255.0, ((nativeColour >> 8) & 0xFF) / 255.0,
                                     (nativeColour & 0xFF) / 255.0);
                cairo_paint(cr);
            },
            nullptr, nullptr);
        setWidget(area);
    }
};

// The widget as GTK would paint it, as 0xAARRGGBB pixels.
class Rendering {
public:
    // Size is read at construction, so the widget must already be laid out; a zero size gives an
    // empty pixel vector.
    explicit Rendering(GtkWidget* widget) : width_(gtk_widget_get_width(widget)), height_(gtk_widget_get_height(widget)) {
        // Wraps the widget as a paintable, snapshots it at its current size into a render node,
        // renders that node with the window's own renderer and downloads the texture into pixels_.
        auto paintable = glib::adopt(gtk_widget_paintable_new(widget));
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(paintable.get(), snapshot, width_, height_);
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        // The widget must sit in a realized native surface, such as the presented window, for a
        // renderer to exist.
        GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(widget));
        const graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width_), static_cast<float>(height_));
        auto texture = glib::adopt(gsk_renderer_render_texture(renderer, node, &viewport));
        // One 32-bit word per pixel, row after row, which is why the stride passed to the download
        // is width * 4 bytes.
        pixels_.resize(static_cast<size_t>(width_) * height_);
        // The default memory format is premultiplied BGRA, which reads as ARGB words here.
        gdk_texture_download(texture.get(), reinterpret_cast<guchar*>(pixels_.data()), static_cast<gsize>(width_) * 4);
        // The texture and paintable are released by their owning handles; only the node is freed
        // by hand.
        gsk_render_node_unref(node);
    }

    // Drops the alpha byte; with premultiplied pixels this equals the plain colour only where
    // alpha is full.
    uint32_t rgb(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x] & 0xFFFFFF; }

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};

// Six upper-case hex digits, so failing EXPECT_EQs print colours readably, as in 0x6200EE.
std::string hex(uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", rgb);
    return text;
}

// Channels within a tolerance, for colours blended by the renderer.
testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance) {
    // Compares red, green and blue in turn and ignores alpha. With tolerance 2, 0xDAC2FB passes
    // against 0xD9C2FB while 0xDCC2FB fails on red.
    for (int shift : {16, 8, 0}) {
        if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > tolerance)
            return testing::AssertionFailure() << hex(actual) << " is not near " << hex(expected);
    }
    return testing::AssertionSuccess();
}

// primary 0x6200EE at alpha 61/255 over white.
constexpr uint32_t trackOverWhite = 0xD9C2FB;

TEST(HostingViewController, PaintsTheBarAndPlacesTheNativeWidgetBelowIt) {
    gtk_init();
    // Each release is stored with the parent the widget had at that moment, so the test can see
    // the widget left the canvas before the callback ran.
    struct Release {
        std::shared_ptr<uikit::UIView> view;
        GtkWidget* parent;
    };
    std::vector<Release> released;
    // The body reads both cells; setting either later schedules a new frame.
    MutableState<bool> barShown{true};
    MutableState<float> progress{0.5f};

    // The release callback captures released by reference, so released must outlive the
    // controller, which is reset before the test ends.
    auto controller = HostingViewController([&] {
        Theme([&] {
            Column(Modifier(), [&] {
                if (barShown.get()) ProgressBar(progress.get(), Modifier().fillWidth());
                NativeView([] { return std::make_shared<ColouredView>(); }, Modifier().fillSize(),
                          [&released](std::shared_ptr<uikit::UIView> view) {
                              released.push_back({view, gtk_widget_get_parent(view->widget())});
                          });
            });
        });
    });
    GtkWidget* canvas = controller->view()->widget();
    ASSERT_NE(canvas, nullptr);

    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), windowWidth, windowHeight);
    // The canvas must be in a presented window to be laid out, mapped and rendered.
    gtk_window_set_child(GTK_WINDOW(window), canvas);
    gtk_window_present(GTK_WINDOW(window));

    GtkWidget* native = nullptr;
    // Layout happens on the main loop, so this polls for up to 5 seconds until the child exists,
    // has height, the canvas spans the window's width and the child is mapped; only then are
    // bounds and pixels final.
    ASSERT_TRUE(coroutines::testing::runUntil(
        [&] {
            native = gtk_widget_get_first_child(canvas);
            return native && gtk_widget_get_height(native) > 0 && gtk_widget_get_width(canvas) == windowWidth &&
                   gtk_widget_get_mapped(native);
        },
        5s));
    graphene_rect_t bounds;
    ASSERT_TRUE(gtk_widget_compute_bounds(native, canvas, &bounds));
    // The bar is 4 points tall, so the native widget starts at y 4 and takes the remaining height.
    EXPECT_EQ(bounds.origin.y, 4);
    EXPECT_EQ(bounds.size.width, windowWidth);
    EXPECT_EQ(bounds.size.height, gtk_widget_get_height(canvas) - 4);

    const Rendering shown(canvas);
    const int half = windowWidth / 2;
    // Rows 0 and 3 are the bar's first and last; at progress 0.5 pixels 0 to 159 show the fill and
    // 160 to 319 the track blended over white.
    for (int y : {0, 3}) {
        for (int x : {0, half - 1}) EXPECT_EQ(hex(shown.rgb(x, y)), "0x6200EE") << x << "," << y;
        for (int x : {half, windowWidth - 1}) EXPECT_TRUE(near(shown.rgb(x, y), trackOverWhite, 2)) << x << "," << y;
    }
    // Row 4 is the native widget's first row and the canvas's last row is its last, each checked
    // at left, centre and right.
    for (int x : {0, half, windowWidth - 1}) {
        EXPECT_EQ(hex(shown.rgb(x, 4)), hex(nativeColour)) << x;
        EXPECT_EQ(hex(shown.rgb(x, gtk_widget_get_height(canvas) - 1)), hex(nativeColour)) << x;
    }

    // Later frames come from the frame clock once state changes.
    progress.set(1.0f);
    // The right edge turns to the fill colour only after a new frame has run for 1.0, so each poll
    // renders afresh.
    EXPECT_TRUE(coroutines::testing::runUntil([&] { return Rendering(canvas).rgb(windowWidth - 1, 0) == 0x6200EE; }, 5s));
    // Hiding the bar must move the existing native widget up rather than replace it, which the
    // identity check after the wait confirms.
    barShown.set(false);
    EXPECT_TRUE(coroutines::testing::runUntil(
        [&] { return gtk_widget_compute_bounds(native, canvas, &bounds) && bounds.origin.y == 0; }, 5s));
    EXPECT_EQ(gtk_widget_get_first_child(canvas), native);
    EXPECT_EQ(bounds.size.height, gtk_widget_get_height(canvas));
    EXPECT_EQ(hex(Rendering(canvas).rgb(0, 0)), hex(nativeColour));

    // Destroying the controller must take the native widget out of the canvas before calling
    // release, hence the recorded parent is null.
    controller.reset();
    // Release runs exactly once during reset, with the same widget that was hosted.
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].view->widget(), native);
    EXPECT_EQ(released[0].parent, nullptr);
    EXPECT_EQ(gtk_widget_get_first_child(canvas), nullptr);

    gtk_window_destroy(GTK_WINDOW(window));
    // Lets pending frame and teardown callbacks finish before the next test starts.
    coroutines::testing::runUntilIdle();
}

// A full-size coloured native view that notes the parent its widget has when it is released.
void WatchedView(std::shared_ptr<uikit::UIView>& created, std::vector<GtkWidget*>& parentsWhenReleased,
                 std::source_location site = std::source_location::current()) {
    // Passes the caller's source location on to NativeView instead of this line's; created and
    // parentsWhenReleased are captured by reference and must outlive the element.
    NativeView(
        [&created] {
            created = std::make_shared<ColouredView>();
            return created;
        },
        Modifier().fillSize(),
        [&parentsWhenReleased](std::shared_ptr<uikit::UIView> view) {
            // Only the parent is kept; null there shows the widget was detached before release.
            parentsWhenReleased.push_back(gtk_widget_get_parent(view->widget()));
        },
        site);
}

// What starts a web view's first load must not wait for a window to show the view.
TEST(HostingViewController, ComposesAndCreatesNativeViewsWithoutAWindow) {
    gtk_init();
    std::shared_ptr<uikit::UIView> created;
    bool effectRan = false;
    std::vector<GtkWidget*> parentsWhenReleased;

    auto controller = HostingViewController([&] {
        // Sets a flag to prove effects start before the canvas is shown anywhere.
        EffectTask({}, [&]() -> coroutines::Task<void> {
            effectRan = true;
            co_return;
        });
        WatchedView(created, parentsWhenReleased);
    });
    const auto view = controller->view();
    GtkWidget* canvas = view->widget();

    // Both the effect and the factory must have run, though no window was ever made.
    ASSERT_TRUE(coroutines::testing::runUntil([&] { return created && effectRan; }, 5s));
    // An unrealized canvas that already parents the native widget shows composition does not wait
    // for a window.
    EXPECT_FALSE(gtk_widget_get_realized(canvas));
    EXPECT_EQ(gtk_widget_get_parent(created->widget()), canvas);
    EXPECT_EQ(gtk_widget_get_first_child(canvas), created->widget());

    controller.reset();
    EXPECT_EQ(parentsWhenReleased, std::vector<GtkWidget*>{nullptr});
    EXPECT_EQ(gtk_widget_get_first_child(canvas), nullptr);
    coroutines::testing::runUntilIdle();
}

// Nothing else holds the canvas here, so the controller's release frees it once the frame is over.
TEST(HostingViewController, ABodyThatReleasesItsControllerLetsTheFrameEndFirst) {
    gtk_init();
    MutableState<bool> releasing{false};
    std::shared_ptr<uikit::UIView> created;
    std::vector<GtkWidget*> parentsWhenReleased;
    // Declared before assignment so the body can capture it by reference and reset it in the
    // middle of a frame.
    std::shared_ptr<uikit::UIViewController> controller;
    controller = HostingViewController([&] {
        // Once releasing is set, the next frame's body destroys its own controller while that
        // frame is still running.
        if (releasing.get()) controller.reset();
        WatchedView(created, parentsWhenReleased);
    });
    // A weak reference sets this flag when the canvas is finalized; only the controller holds the
    // canvas here, so the flag shows teardown really happened.
    bool canvasFinalized = false;
    g_object_weak_ref(
        G_OBJECT(controller->view()->widget()),
        [](gpointer finalized, GObject*) { *static_cast<bool*>(finalized) = true; }, &canvasFinalized);
    ASSERT_TRUE(coroutines::testing::runUntil([&] { return created != nullptr; }, 5s));

    releasing.set(true);
    ASSERT_TRUE(coroutines::testing::runUntil([&] { return canvasFinalized; }, 5s));
    EXPECT_EQ(controller, nullptr);
    // The native view is still released once and already detached, even though teardown began
    // inside a frame.
    EXPECT_EQ(parentsWhenReleased, std::vector<GtkWidget*>{nullptr});
    coroutines::testing::runUntilIdle();
}

TEST(HostingViewController, AFrameThatThrowsIsLoggedAndLaterFramesStillRun) {
    gtk_init();
    // Captures log output so the test can see what the host reports for the failing frame.
    logging::testing::CapturedLog captured;
    MutableState<int> value{0};
    std::vector<int> composed;
    auto controller = HostingViewController([&] {
        const int now = value.get();
        // Only the frame composed with value 1 fails; values 0 and 2 compose normally.
        if (now == 1) throw std::runtime_error("body broke");
        composed.push_back(now);
    });
    const auto view = controller->view();

    ASSERT_TRUE(coroutines::testing::runUntil([&] { return !composed.empty(); }, 5s));
    value.set(1);
    // The exception does not escape the main loop; it shows up as a logged line.
    ASSERT_TRUE(coroutines::testing::runUntil([&] { return !captured.lines().empty(); }, 5s));
    value.set(2);
    // A later state change still schedules and runs a frame, so the host keeps working after a
    // failure.
    EXPECT_TRUE(coroutines::testing::runUntil([&] { return composed.back() == 2; }, 5s));
    // Error severity, with the exception's message after the fixed prefix.
    EXPECT_EQ(captured.lines().front(), (logging::testing::LogLine{logging::Severity::Error, "UI frame failed: body broke"}));

    controller.reset();
    coroutines::testing::runUntilIdle();
}

}  // namespace
}  // namespace platform::ui
