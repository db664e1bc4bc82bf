/*
 * Builds the GTK view controller. A CanvasView wraps a new canvas widget, and a 0×0
 * HostedComposition is attached to it; the canvas then runs the frames and resizes the composition
 * from its allocation. Frame requests go to the canvas widget, and native views are adopted into
 * the canvas or abandoned from it through the hooks.
 */
#include "platform/ui/HostingViewController.h"

#include "HostCanvas.h"
#include "HostedComposition.h"

namespace platform::ui {
namespace {

class CanvasView final : public uikit::UIView {
public:
    CanvasView() { setWidget(canvas::create()); }
};

class HostingController final : public uikit::UIViewController {
public:
    // The native views come and go through hooks that hold the canvas's view: released from
    // inside its own frame, the controller is gone before the views leave.
    explicit HostingController(std::function<void()> content)
        : view_(std::make_shared<CanvasView>()),
          composition_(std::make_shared<HostedComposition>(
              uikit::CGSize{0, 0}, std::move(content),
              HostedComposition::ViewHooks{.inserted = [canvasView = view_](uikit::UIView& view) {
                                               if (view.widget()) canvas::adopt(canvasView->widget(), view.widget());
                                           },
                                           .removed = [canvasView = view_](uikit::UIView& view) {
                                               if (view.widget()) canvas::abandon(canvasView->widget(), view.widget());
                                           }})) {
        // Like the hooks, this refers to the canvas and not to the controller.
        composition_->setFrameRequester([canvas = view_->widget()] { canvas::requestFrame(canvas); });
        // attach asks for the first frame, and that frame sets the content.
        canvas::attach(view_->widget(), composition_.get());
    }

    // Disposing first lets the removed hook take native views out of the canvas; detaching then
    // cancels the canvas's pending frames.
    ~HostingController() override {
        composition_->dispose();
        canvas::attach(view_->widget(), nullptr);
    }

    std::shared_ptr<uikit::UIView> view() override { return view_; }

private:
    std::shared_ptr<CanvasView> view_;
    std::shared_ptr<HostedComposition> composition_;
};

}  // namespace

std::shared_ptr<uikit::UIViewController> HostingViewController(std::function<void()> content) {
    return std::make_shared<HostingController>(std::move(content));
}

}  // namespace platform::ui
