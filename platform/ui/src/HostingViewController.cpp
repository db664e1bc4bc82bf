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
    explicit HostingController(std::function<void()> content)
        : view_(std::make_shared<CanvasView>()),
          composition_({0, 0}, std::move(content),
                       {.inserted = [canvas = view_->widget()](uikit::UIView& view) {
                            if (view.widget()) canvas::adopt(canvas, view.widget());
                        },
                        .removed = [canvas = view_->widget()](uikit::UIView& view) {
                            if (view.widget()) canvas::abandon(canvas, view.widget());
                        }}) {
        composition_.setFrameRequester([canvas = view_->widget()] { canvas::requestFrame(canvas); });
        canvas::attach(view_->widget(), &composition_);
    }

    ~HostingController() override {
        // The native views leave while the canvas can still unparent their widgets.
        composition_.dispose();
        canvas::attach(view_->widget(), nullptr);
    }

    std::shared_ptr<uikit::UIView> view() override { return view_; }

private:
    std::shared_ptr<CanvasView> view_;
    HostedComposition composition_;
};

}  // namespace

std::shared_ptr<uikit::UIViewController> HostingViewController(std::function<void()> content) {
    return std::make_shared<HostingController>(std::move(content));
}

}  // namespace platform::ui
