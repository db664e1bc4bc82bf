#pragma once
// A rectangular view. In the app a view is shown by a GTK widget; headless, it has none and only
// keeps its frame and flags.
#include <memory>

#include "platform/glib/Owned.h"
#include "platform/uikit/CGGeometry.h"

struct _GtkWidget;

namespace platform::uikit {

class UIView {
public:
    UIView();
    explicit UIView(CGRect frame);
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    CGRect frame() const { return frame_; }
    virtual void setFrame(CGRect frame) { frame_ = frame; }

    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    // A view without interaction takes neither pointer nor keyboard input.
    virtual void setUserInteractionEnabled(bool enabled);

    // The widget that shows this view, or null when the view is not backed by GTK.
    _GtkWidget* widget() const { return widget_.get(); }

protected:
    // Takes a reference on the widget (sinking a floating one) and drops it with the view.
    void setWidget(_GtkWidget* widget);

private:
    void applyInteraction();

    CGRect frame_ = CGRectZero;
    bool userInteractionEnabled_ = true;
    glib::Owned<_GtkWidget> widget_;
};

}  // namespace platform::uikit
