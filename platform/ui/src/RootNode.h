#pragma once
// The top of a host's tree. It offers every child the host's whole area and tells the host which
// native views enter and leave its view hierarchy.
#include <memory>

#include "LayoutNode.h"
#include "platform/uikit/UIView.h"

namespace platform::ui {

class NativeViewHierarchy {
public:
    virtual ~NativeViewHierarchy() = default;
    virtual void insert(const std::shared_ptr<uikit::UIView>& view) = 0;
    virtual void remove(const std::shared_ptr<uikit::UIView>& view) = 0;
};

class RootNode final : public LayoutNode {
public:
    explicit RootNode(NativeViewHierarchy& hierarchy) : hierarchy_(hierarchy) {}
    std::string_view element() const override { return "Root"; }
    NativeViewHierarchy& hierarchy() const { return hierarchy_; }

protected:
    uikit::CGRect arrange(uikit::CGRect space) override {
        forEachLayoutChild([&](LayoutNode& child) { child.layout(space); });
        return space;
    }

private:
    NativeViewHierarchy& hierarchy_;
};

}  // namespace platform::ui
