/*
 * Puts a native view in the layout tree. NativeView emits a NativeViewNode. On attach, the node
 * calls the factory and passes the view to the hierarchy of its nearest RootNode ancestor. On
 * detach, it removes the view from that hierarchy and hands it to the release callback. With an
 * own size of zero, the node takes the offered space only in the directions its modifier fills.
 * After each layout it copies its bounds into the view's frame.
 */
#include "platform/ui/NativeView.h"

#include <utility>

#include "RootNode.h"
#include "platform/ui/Composition.h"

namespace platform::ui {
namespace {

using Factory = std::function<std::shared_ptr<uikit::UIView>()>;
using Release = std::function<void(std::shared_ptr<uikit::UIView>)>;

class NativeViewNode final : public LayoutNode {
public:
    NativeViewNode(Factory factory, Release onRelease)
        : factory_(std::move(factory)), onRelease_(std::move(onRelease)) {}

    std::string_view element() const override { return "NativeView"; }

protected:
    void onAttached() override {
        hierarchy_ = findHierarchy();
        // exchange leaves factory_ empty, so the factory runs at most once for this node.
        view_ = std::exchange(factory_, nullptr)();
        if (view_ && hierarchy_) hierarchy_->insert(view_);
    }

    void onDetached() override {
        auto view = std::move(view_);
        // With no view there is nothing to remove or release.
        if (!view) return;
        if (hierarchy_) hierarchy_->remove(view);
        // Release runs at most once, and only for a view that was created.
        if (auto release = std::exchange(onRelease_, nullptr)) release(std::move(view));
    }

    uikit::CGRect arrange(uikit::CGRect space) override { return {space.origin, sizeWithin(space.size, {0, 0})}; }

    void laidOut() override {
        // The frame is set only when the bounds changed.
        if (view_ && view_->frame() != bounds()) view_->setFrame(bounds());
    }

private:
    NativeViewHierarchy* findHierarchy() const {
        for (const Node* node = parent(); node; node = node->parent()) {
            // The hierarchy belongs to the first RootNode found going up; with none, the view is
            // created but never inserted.
            if (auto* root = dynamic_cast<const RootNode*>(node)) return &root->hierarchy();
        }
        return nullptr;
    }

    Factory factory_;
    Release onRelease_;
    NativeViewHierarchy* hierarchy_ = nullptr;
    std::shared_ptr<uikit::UIView> view_;
};

}  // namespace

void NativeView(Factory factory, Modifier modifier, Release onRelease, std::source_location site) {
    emitNode<NativeViewNode>(
        site,
        [factory = std::move(factory), onRelease = std::move(onRelease)] {
            return std::make_unique<NativeViewNode>(factory, onRelease);
        },
        [modifier](NativeViewNode& node) { node.setModifier(modifier); }, [] {});
}

}  // namespace platform::ui
