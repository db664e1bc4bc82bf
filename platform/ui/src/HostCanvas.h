#pragma once
// The widget that shows a hosted composition: it paints the draw operations and holds each native
// view's widget as a child at the view's frame. It does not own the composition.
struct _GtkWidget;

namespace platform::ui {

class HostedComposition;

namespace canvas {

// A new, floating canvas widget.
_GtkWidget* create();
// Shows the composition (or, with null, nothing any more) and asks for the frame that composes it;
// the composition must outlive the link.
void attach(_GtkWidget* canvas, HostedComposition* composition);
// Runs a frame on the frame clock's next tick, or, while the canvas is not realized, from the main
// context.
void requestFrame(_GtkWidget* canvas);
// Makes a native view's widget a child, or takes it out again.
void adopt(_GtkWidget* canvas, _GtkWidget* child);
void abandon(_GtkWidget* canvas, _GtkWidget* child);

}  // namespace canvas
}  // namespace platform::ui
