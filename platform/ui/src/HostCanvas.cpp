#include "HostCanvas.h"

#include <gtk/gtk.h>

#include <cmath>
#include <utility>

#include "HostedComposition.h"
#include "platform/glib/Owned.h"
#include "platform/log/Guard.h"

// The canvas is a plain GtkWidget subclass. Until it is realized there is no frame clock, so frames
// run from a main-context source: the UI composes, its native views exist and its effects start
// before the window first draws. Once realized, frames run in a tick callback (the frame clock's
// update phase, ahead of layout and paint), so adding or removing native widgets never happens
// inside an allocation or a snapshot.
//
// A UI body may release the controller, and with it the last reference to the canvas, from inside
// a frame. So the frame callbacks hold the canvas until they return, and no destroy notification
// of ours touches the canvas: the source callback clears its own id before it lets the canvas go.

struct _PlatformUiHostCanvas {
    GtkWidget parent_instance;
    platform::ui::HostedComposition* composition;
    guint tickId;
    guint sourceId;
};

G_DECLARE_FINAL_TYPE(PlatformUiHostCanvas, platform_ui_host_canvas, PLATFORM_UI, HOST_CANVAS, GtkWidget)
G_DEFINE_FINAL_TYPE(PlatformUiHostCanvas, platform_ui_host_canvas, GTK_TYPE_WIDGET)

namespace platform::ui::canvas {
namespace {

constexpr GdkRGBA windowBackground{1, 1, 1, 1};

GdkRGBA rgba(Color color) {
    const auto channel = [&](int shift) { return static_cast<float>((color.argb >> shift) & 0xFF) / 255.0f; };
    return {channel(16), channel(8), channel(0), channel(24)};
}

uikit::CGSize allocatedSize(GtkWidget* widget) {
    return {static_cast<double>(gtk_widget_get_width(widget)), static_cast<double>(gtk_widget_get_height(widget))};
}

// Whole pixels, rounding the edges so that neighbours neither overlap nor leave a gap.
GtkAllocation pixelRect(uikit::CGRect frame) {
    const int left = static_cast<int>(std::lround(frame.origin.x));
    const int top = static_cast<int>(std::lround(frame.origin.y));
    const int right = static_cast<int>(std::lround(frame.origin.x + frame.size.width));
    const int bottom = static_cast<int>(std::lround(frame.origin.y + frame.size.height));
    return {left, top, right - left, bottom - top};
}

// Runs one frame; whether the UI wants another. A frame that throws is logged and later ones still
// run. The composition may be detached when it returns.
bool frame(PlatformUiHostCanvas* self) {
    auto* widget = GTK_WIDGET(self);
    logging::reportingExceptions("UI frame", [&] {
        // Before the first allocation the size is 0×0; the allocation lays out again.
        self->composition->resize(allocatedSize(widget));
        self->composition->frame();
    });
    gtk_widget_queue_allocate(widget);
    gtk_widget_queue_draw(widget);
    return self->composition && self->composition->wantsFrame();
}

gboolean runTickFrame(GtkWidget* widget, GdkFrameClock*, gpointer) {
    auto held = glib::ref(widget);
    auto* self = PLATFORM_UI_HOST_CANVAS(widget);
    // A request made while the frame ran found this callback still installed.
    return (self->composition && frame(self)) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void tickRemoved(gpointer data) { PLATFORM_UI_HOST_CANVAS(data)->tickId = 0; }

gboolean runSourceFrame(gpointer data) {
    auto held = glib::ref(GTK_WIDGET(data));
    auto* self = PLATFORM_UI_HOST_CANVAS(data);
    const bool wantsMore = self->composition && frame(self);
    if (wantsMore && !gtk_widget_get_realized(held.get())) return G_SOURCE_CONTINUE;
    self->sourceId = 0;
    // Realized while this source was pending: the frame clock takes over.
    if (wantsMore) requestFrame(held.get());
    return G_SOURCE_REMOVE;
}

void cancelFrames(GtkWidget* canvas) {
    auto* self = PLATFORM_UI_HOST_CANVAS(canvas);
    if (self->tickId) gtk_widget_remove_tick_callback(canvas, self->tickId);
    if (self->sourceId) g_source_remove(std::exchange(self->sourceId, 0));
}

}  // namespace

GtkWidget* create() { return GTK_WIDGET(g_object_new(platform_ui_host_canvas_get_type(), nullptr)); }

void attach(GtkWidget* canvas, HostedComposition* composition) {
    auto* self = PLATFORM_UI_HOST_CANVAS(canvas);
    self->composition = composition;
    // The first frame composes the content.
    if (composition) requestFrame(canvas);
    else cancelFrames(canvas);
}

void requestFrame(GtkWidget* canvas) {
    auto* self = PLATFORM_UI_HOST_CANVAS(canvas);
    // A pending source frame runs ahead of the first paint even once the canvas is realized.
    if (self->tickId || self->sourceId || !self->composition) return;
    if (gtk_widget_get_realized(canvas)) {
        self->tickId = gtk_widget_add_tick_callback(canvas, runTickFrame, canvas, tickRemoved);
    } else {
        // Ahead of GTK's layout and paint sources, behind input and the engine's own events.
        self->sourceId = g_idle_add_full(G_PRIORITY_HIGH_IDLE, runSourceFrame, canvas, nullptr);
    }
}

void adopt(GtkWidget* canvas, GtkWidget* child) {
    if (gtk_widget_get_parent(child) != canvas) gtk_widget_set_parent(child, canvas);
}

void abandon(GtkWidget* canvas, GtkWidget* child) {
    if (gtk_widget_get_parent(child) == canvas) gtk_widget_unparent(child);
}

}  // namespace platform::ui::canvas

namespace {

using platform::ui::canvas::allocatedSize;
using platform::ui::canvas::cancelFrames;
using platform::ui::canvas::pixelRect;
using platform::ui::canvas::rgba;
using platform::ui::canvas::windowBackground;

void canvasUnrealize(GtkWidget* widget) {
    // Without a frame clock a pending tick would wait for the next realization.
    auto* self = PLATFORM_UI_HOST_CANVAS(widget);
    const bool pending = self->tickId != 0;
    if (pending) gtk_widget_remove_tick_callback(widget, self->tickId);
    GTK_WIDGET_CLASS(platform_ui_host_canvas_parent_class)->unrealize(widget);
    if (pending) platform::ui::canvas::requestFrame(widget);
}

void canvasMeasure(GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int* minimumBaseline,
                   int* naturalBaseline) {
    *minimum = 0;
    *natural = 0;
    *minimumBaseline = -1;
    *naturalBaseline = -1;
}

void canvasSizeAllocate(GtkWidget* widget, int width, int height, int) {
    auto* self = PLATFORM_UI_HOST_CANVAS(widget);
    if (!self->composition) return;
    platform::logging::reportingExceptions("UI layout", [&] {
        self->composition->resize({static_cast<double>(width), static_cast<double>(height)});
    });
    for (const auto& view : self->composition->nativeViews()) {
        GtkWidget* child = view->widget();
        if (!child || gtk_widget_get_parent(child) != widget) continue;
        // GTK wants every child measured before it is allocated.
        int ignored = 0;
        gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &ignored, &ignored, nullptr, nullptr);
        gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, -1, &ignored, &ignored, nullptr, nullptr);
        const GtkAllocation place = pixelRect(view->frame());
        gtk_widget_size_allocate(child, &place, -1);
    }
}

void canvasSnapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    auto* self = PLATFORM_UI_HOST_CANVAS(widget);
    const auto size = allocatedSize(widget);
    const graphene_rect_t whole = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(size.width), static_cast<float>(size.height));
    gtk_snapshot_append_color(snapshot, &windowBackground, &whole);
    if (self->composition) {
        for (const auto& op : self->composition->drawOps()) {
            const GdkRGBA color = rgba(op.color);
            const graphene_rect_t area = GRAPHENE_RECT_INIT(
                static_cast<float>(op.rect.origin.x), static_cast<float>(op.rect.origin.y),
                static_cast<float>(op.rect.size.width), static_cast<float>(op.rect.size.height));
            gtk_snapshot_append_color(snapshot, &color, &area);
        }
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        gtk_widget_snapshot_child(widget, child, snapshot);
    }
}

void canvasDispose(GObject* object) {
    auto* widget = GTK_WIDGET(object);
    cancelFrames(widget);
    while (GtkWidget* child = gtk_widget_get_first_child(widget)) gtk_widget_unparent(child);
    G_OBJECT_CLASS(platform_ui_host_canvas_parent_class)->dispose(object);
}

}  // namespace

static void platform_ui_host_canvas_class_init(PlatformUiHostCanvasClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = canvasDispose;
    auto* widgetClass = GTK_WIDGET_CLASS(klass);
    widgetClass->unrealize = canvasUnrealize;
    widgetClass->measure = canvasMeasure;
    widgetClass->size_allocate = canvasSizeAllocate;
    widgetClass->snapshot = canvasSnapshot;
}

static void platform_ui_host_canvas_init(PlatformUiHostCanvas* self) {
    self->composition = nullptr;
    self->tickId = 0;
    self->sourceId = 0;
    auto* widget = GTK_WIDGET(self);
    gtk_widget_set_overflow(widget, GTK_OVERFLOW_HIDDEN);
    gtk_widget_set_hexpand(widget, TRUE);
    gtk_widget_set_vexpand(widget, TRUE);
}
