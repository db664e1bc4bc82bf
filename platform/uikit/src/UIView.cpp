#include "platform/uikit/UIView.h"

#include <gtk/gtk.h>

namespace platform::uikit {

UIView::UIView() = default;

UIView::UIView(CGRect frame) : frame_(frame) {}

UIView::~UIView() = default;

void UIView::setUserInteractionEnabled(bool enabled) {
    userInteractionEnabled_ = enabled;
    // Insensitive, not just untargetable: a focused widget would still take keys otherwise.
    if (widget_) gtk_widget_set_sensitive(widget_.get(), enabled);
}

void UIView::setWidget(GtkWidget* widget) {
    widget_ = glib::retain(widget);
    if (widget_) gtk_widget_set_sensitive(widget_.get(), userInteractionEnabled_);
}

}  // namespace platform::uikit
