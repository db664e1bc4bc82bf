#pragma once
// What every host does with its UI tree: compose it, lay it out over the host's size, collect the
// paint and keep the native views that are in the view hierarchy. Hosts differ only in when frames
// run and where the paint and the views go.
//
// Held by shared_ptr: a frame keeps it alive, so a UI body or an observer may drop the host that
// owns it; the frame then ends, everything leaves, and it goes with the frame's reference.
#include <functional>
#include <memory>
#include <vector>

#include "RootNode.h"
#include "platform/ui/Composition.h"
#include "platform/ui/DrawRect.h"

namespace platform::ui {

class HostedComposition final : public std::enable_shared_from_this<HostedComposition>,
                                private NativeViewHierarchy {
public:
    struct ViewHooks {
        std::function<void(uikit::UIView&)> inserted;
        std::function<void(uikit::UIView&)> removed;
    };

    HostedComposition(uikit::CGSize size, std::function<void()> content, ViewHooks hooks = {});
    ~HostedComposition() override;
    HostedComposition(const HostedComposition&) = delete;
    HostedComposition& operator=(const HostedComposition&) = delete;

    // Called whenever the UI wants a frame.
    void setFrameRequester(std::function<void()> requester);

    // Recomposes (the first frame sets the content), applies, lays out and collects the paint.
    // A UI body's exception goes on to the caller once what the frame reached is laid out.
    void frame();
    // Lays out again over a new size without recomposing.
    void resize(uikit::CGSize size);
    // Everything leaves the UI (at the end of the frame when asked for during one); later frames
    // do nothing and no more frames are asked for.
    void dispose();

    // Whether state changed since the last frame's recomposition.
    bool wantsFrame() const { return !disposed_ && composition_.hasInvalidations(); }
    uikit::CGSize size() const { return size_; }
    const std::vector<DrawRect>& drawOps() const { return drawOps_; }
    const std::vector<std::shared_ptr<uikit::UIView>>& nativeViews() const { return views_; }
    const RootNode& root() const { return *root_; }

private:
    void insert(const std::shared_ptr<uikit::UIView>& view) override;
    void remove(const std::shared_ptr<uikit::UIView>& view) override;
    void layout();

    uikit::CGSize size_;
    std::function<void()> content_;
    ViewHooks hooks_;
    std::vector<std::shared_ptr<uikit::UIView>> views_;
    std::vector<DrawRect> drawOps_;
    std::shared_ptr<RootNode> root_;
    Composition composition_;
    std::function<void()> frameRequester_;
    bool started_ = false;
    bool inFrame_ = false;
    bool disposed_ = false;
};

}  // namespace platform::ui
