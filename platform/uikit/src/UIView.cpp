#include "platform/uikit/UIView.h"

#include <gtk/gtk.h>

namespace platform::uikit {

UIView::UIView() = default;

UIView::UIView(CGRect frame) : frame_(frame) {}

UIView::~UIView() {
    if (widget_) g_object_unref(widget_);
}

void UIView::setUserInteractionEnabled(bool enabled) {
    userInteractionEnabled_ = enabled;
    // Insensitive, not just untargetable: a focused widget would still take keys otherwise.
    if (widget_) gtk_widget_set_sensitive(widget_, enabled);
}

void UIView::setWidget(GtkWidget* widget) {
    if (widget) g_object_ref_sink(widget);
    if (widget_) g_object_unref(widget_);
    widget_ = widget;
    if (widget_) gtk_widget_set_sensitive(widget_, userInteractionEnabled_);
}

}  // namespace platform::uikit
