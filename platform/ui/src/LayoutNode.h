#pragma once
// Nodes that take a place on screen. Layout is one pass from the root: a parent offers each child
// a space (origin and the most it may take), the child picks its bounds within it, and the parent
// moves on. Bounds are in host coordinates (dp), so drawing needs no transforms.
#include <string_view>
#include <vector>

#include "platform/ui/DrawRect.h"
#include "platform/ui/Modifier.h"
#include "platform/ui/Node.h"
#include "platform/uikit/CGGeometry.h"

namespace platform::ui {

class LayoutNode : public Node {
public:
    // The element's name, as the headless host reports it.
    virtual std::string_view element() const = 0;

    // Chooses this node's bounds within the space, from its top-leading corner, and lays out the
    // children; returns the bounds.
    uikit::CGRect layout(uikit::CGRect space);
    uikit::CGRect bounds() const { return bounds_; }

    // Appends what this node and its children paint, in painting order.
    virtual void draw(std::vector<DrawRect>& ops) const;

    const Modifier& modifier() const { return modifier_; }
    void setModifier(const Modifier& modifier);

    template <class F>
    void forEachLayoutChild(F&& visit) const {
        for (const auto& child : children()) {
            if (auto* laidOut = dynamic_cast<LayoutNode*>(&*child)) visit(*laidOut);
        }
    }

protected:
    virtual uikit::CGRect arrange(uikit::CGRect space) = 0;
    // Told after every layout, with the new bounds.
    virtual void laidOut() {}

    // The size within the space for an element of the given own size, honouring the fill modifiers.
    uikit::CGSize sizeWithin(uikit::CGSize space, uikit::CGSize own) const;

private:
    Modifier modifier_;
    uikit::CGRect bounds_ = uikit::CGRectZero;
};

}  // namespace platform::ui
