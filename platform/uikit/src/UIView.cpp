#include "platform/uikit/UIView.h"

#include <glib-object.h>

namespace platform::uikit {

UIView::UIView() = default;

UIView::UIView(CGRect frame) : frame_(frame) {}

UIView::~UIView() = default;

void UIView::setUserInteractionEnabled(bool enabled) {
    userInteractionEnabled_ = enabled;
    applyInteraction();
}

void UIView::setWidget(_GtkWidget* widget) {
    widget_ = glib::retain(widget);
    applyInteraction();
}

// Insensitive, not just untargetable: a focused widget would still take keys otherwise. Set as the
// property every widget has, so views need GObject alone and the UI runtime's core no GTK.
void UIView::applyInteraction() {
    if (widget_) g_object_set(widget_.get(), "sensitive", gboolean(userInteractionEnabled_), nullptr);
}

}  // namespace platform::uikit
