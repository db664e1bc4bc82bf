/*
 * Drives one composition for a host. frame() sets the content on its first call, runs the
 * composition's frame, then lays the root out over size_ and refills drawOps_; resize() repeats
 * only the layout. The object is also the NativeViewHierarchy that the root reports native views
 * to: it keeps them in views_ and passes each insert and remove to the host's hooks. A layout
 * request from the root becomes a frame request only outside a frame.
 */
#include "HostedComposition.h"

#include <algorithm>
#include <exception>

namespace platform::ui {

HostedComposition::HostedComposition(uikit::CGSize size, std::function<void()> content, ViewHooks hooks)
    : size_(size),
      content_(std::move(content)),
      hooks_(std::move(hooks)),
      root_(std::make_shared<RootNode>(static_cast<NativeViewHierarchy&>(*this))),
      composition_(root_) {
    // A layout asked for while a frame runs is served by that frame's own layout.
    root_->setLayoutRequester([this] {
        if (!inFrame_ && frameRequester_) frameRequester_();
    });
}

HostedComposition::~HostedComposition() { dispose(); }

void HostedComposition::setFrameRequester(std::function<void()> requester) {
    frameRequester_ = std::move(requester);
    composition_.setFrameRequester([this] {
        if (frameRequester_) frameRequester_();
    });
}

void HostedComposition::frame() {
    if (disposed_) return;
    // Keeps this object alive if the UI body drops the last outside reference during the frame.
    const auto alive = shared_from_this();
    // Cleared however the frame ends, or a frame that threw would swallow every later request.
    struct InFrame {
        bool& flag;
        explicit InFrame(bool& flag) : flag(flag) { flag = true; }
        ~InFrame() { flag = false; }
    } inFrame(inFrame_);
    // The exception is held, so the part of the tree the frame reached is still laid out before
    // the caller sees it.
    std::exception_ptr failure;
    try {
        if (!started_) {
            started_ = true;
            composition_.setContent(content_);
        }
        composition_.runFrame();
    } catch (...) {
        failure = std::current_exception();
    }
    // After a dispose during the frame, layout is skipped and drawOps_ stays empty.
    if (!disposed_) layout();
    if (failure) std::rethrow_exception(failure);
}

void HostedComposition::resize(uikit::CGSize size) {
    if (size == size_) return;
    size_ = size;
    // Before the first frame there is no content to lay out; that frame will use the stored size.
    if (started_ && !disposed_) layout();
}

void HostedComposition::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // Cleared before the composition is disposed, so nothing triggered during disposal can ask for
    // another frame.
    frameRequester_ = nullptr;
    composition_.dispose();
    drawOps_.clear();
}

void HostedComposition::layout() {
    root_->layout({{0, 0}, size_});
    drawOps_.clear();
    root_->draw(drawOps_);
}

void HostedComposition::insert(const std::shared_ptr<uikit::UIView>& view) {
    views_.push_back(view);
    if (hooks_.inserted) hooks_.inserted(*view);
}

void HostedComposition::remove(const std::shared_ptr<uikit::UIView>& view) {
    // Erases every entry equal to view; the removed hook runs even if none was found.
    std::erase(views_, view);
    if (hooks_.removed) hooks_.removed(*view);
}

}  // namespace platform::ui
