/*
 * Opens a scene's window. The content's bodies are followed down to its controller wrapper, which
 * makes the controller once. The controller's widget fills a resizable window of phone size, and
 * the wrapper's update runs once at creation and again on each size change of the window's
 * surface. Surface watching starts on realize and stops on unrealize. The destructor drops every
 * handler bound to this object before it destroys the window.
 */
#include "SceneWindow.h"

#include <stdexcept>

#include "platform/log/Guard.h"

namespace platform::swiftui {
namespace {

// Follows the bodies down to the wrapper the content is made of. The safe-area modifiers met on the
// way need nothing on a desktop: there is no keyboard to make room for, and no inset to extend into.
AnyView findWrapper(AnyView view) {
    while (view && !dynamic_cast<const AnyUIViewControllerRepresentable*>(view.get())) view = view->body();
    // Content whose bodies end in null without a wrapper throws here, and runApp's activate
    // handler turns that into ending the app.
    if (!view) throw std::logic_error("the scene's content wraps no view controller");
    return view;
}

const AnyUIViewControllerRepresentable& asWrapper(const AnyView& view) {
    // The static_cast is valid because findWrapper returns only a view of that dynamic type.
    return static_cast<const AnyUIViewControllerRepresentable&>(*view);
}

}  // namespace

SceneWindow::SceneWindow(GtkApplication* application, const Scene& scene)
    : wrapper_(findWrapper(scene.makeContent())), window_(glib::retain(GTK_WINDOW(gtk_application_window_new(application)))) {
    gtk_window_set_default_size(window_.get(), WindowGroup::defaultWidth, WindowGroup::defaultHeight);
    gtk_window_set_resizable(window_.get(), TRUE);

    UIViewControllerRepresentableContext context;
    controller_ = asWrapper(wrapper_).makeController(context);
    // A controller whose view has no widget leaves the window without a child.
    if (GtkWidget* widget = controller_->view()->widget()) {
        gtk_widget_set_hexpand(widget, TRUE);
        gtk_widget_set_vexpand(widget, TRUE);
        gtk_window_set_child(window_.get(), widget);
    }
    update();

    // The window has no surface until it is realized, so watching waits for that signal.
    g_signal_connect_swapped(window_.get(), "realize", G_CALLBACK(+[](SceneWindow* self) { self->watchSize(); }), this);
    gtk_window_present(window_.get());
}

SceneWindow::~SceneWindow() {
    // surface_ is null if the window was never realized or was already unrealized.
    if (surface_) g_signal_handlers_disconnect_by_data(surface_, this);
    g_signal_handlers_disconnect_by_data(window_.get(), this);
    gtk_window_destroy(window_.get());
}

void SceneWindow::update() {
    UIViewControllerRepresentableContext context;
    asWrapper(wrapper_).updateController(*controller_, context);
}

// The wrapper is updated whenever the window's surface changes size.
void SceneWindow::watchSize() {
    surface_ = gtk_native_get_surface(GTK_NATIVE(window_.get()));
    auto sizeChanged = +[](GdkSurface* surface, GParamSpec*, SceneWindow* self) {
        const int width = gdk_surface_get_width(surface);
        const int height = gdk_surface_get_height(surface);
        // Width and height notify separately. For 390x844 to 500x600, the first notify already
        // reads 500x600 and updates, and the second finds it unchanged and skips.
        if (width == self->width_ && height == self->height_) return;
        self->width_ = width;
        self->height_ = height;
        logging::reportingExceptions("scene resize", [self] { self->update(); });
    };
    g_signal_connect(surface_, "notify::width", G_CALLBACK(sizeChanged), this);
    g_signal_connect(surface_, "notify::height", G_CALLBACK(sizeChanged), this);
    g_signal_connect_swapped(window_.get(), "unrealize", G_CALLBACK(+[](SceneWindow* self) {
                                 // Clearing surface_ stops the destructor from touching the
                                 // surface that is gone.
                                 g_signal_handlers_disconnect_by_data(self->surface_, self);
                                 self->surface_ = nullptr;
                             }),
                             this);
}

}  // namespace platform::swiftui
