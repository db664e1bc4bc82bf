#pragma once
// The window a scene opens, and the view controller its content wraps.
#include <gtk/gtk.h>

#include <memory>

#include "platform/glib/Owned.h"
#include "platform/swiftui/Scene.h"
#include "platform/swiftui/UIViewControllerRepresentable.h"

namespace platform::swiftui {

class SceneWindow {
public:
    // Opens and presents the window: the content's wrapper makes its controller, whose view's widget
    // becomes the window's child.
    SceneWindow(GtkApplication* application, const Scene& scene);
    // Destroys the window if it is still open, then lets go of the controller.
    ~SceneWindow();
    SceneWindow(const SceneWindow&) = delete;
    SceneWindow& operator=(const SceneWindow&) = delete;

private:
    void update();
    void watchSize();

    AnyView wrapper_;
    std::shared_ptr<uikit::UIViewController> controller_;
    glib::Owned<GtkWindow> window_;
    GdkSurface* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace platform::swiftui
