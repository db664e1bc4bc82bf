/*
 * Runs a hosted composition with no window. The constructor runs the first frame at once; after
 * that, frames run only when the caller calls frame(). A request from the UI just sets
 * frameRequested_ for the caller to check. layout() flattens the laid-out tree into element and
 * bounds pairs, each parent before its children.
 */
#include "platform/ui/HeadlessHost.h"

#include "HostedComposition.h"

namespace platform::ui {
namespace {

void collect(const LayoutNode& node, std::vector<LaidOutElement>& out) {
    node.forEachLayoutChild([&](const LayoutNode& child) {
        out.push_back({std::string(child.element()), child.bounds()});
        collect(child, out);
    });
}

}  // namespace

HeadlessHost::HeadlessHost(uikit::CGSize size, std::function<void()> content)
    : composition_(std::make_shared<HostedComposition>(size, std::move(content))) {
    // The requester only records the request and never runs a frame itself.
    composition_->setFrameRequester([this] { frameRequested_ = true; });
    frame();
}

HeadlessHost::~HeadlessHost() { composition_->dispose(); }

void HeadlessHost::frame() {
    // Cleared before the frame, so a request made while the frame runs stays set after it.
    frameRequested_ = false;
    composition_->frame();
}

void HeadlessHost::setSize(uikit::CGSize size) { composition_->resize(size); }

void HeadlessHost::dispose() { composition_->dispose(); }

const std::vector<DrawRect>& HeadlessHost::drawOps() const { return composition_->drawOps(); }

std::vector<LaidOutElement> HeadlessHost::layout() const {
    std::vector<LaidOutElement> elements;
    collect(composition_->root(), elements);
    return elements;
}

const std::vector<std::shared_ptr<uikit::UIView>>& HeadlessHost::nativeViews() const {
    return composition_->nativeViews();
}

}  // namespace platform::ui
