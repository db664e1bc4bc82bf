/*
 * Holds the layout behaviour common to all nodes. layout stores the bounds that arrange returns
 * and then calls laidOut. Default drawing only visits layout children. The fill modifiers decide
 * whether a node takes the whole offered space.
 */
#include "LayoutNode.h"

#include <algorithm>

namespace platform::ui {

uikit::CGRect LayoutNode::layout(uikit::CGRect space) {
    bounds_ = arrange(space);
    laidOut();
    return bounds_;
}

void LayoutNode::draw(std::vector<DrawRect>& ops) const {
    forEachLayoutChild([&](const LayoutNode& child) { child.draw(ops); });
}

void LayoutNode::setModifier(const Modifier& modifier) {
    // An unchanged modifier requests no layout.
    if (modifier == modifier_) return;
    modifier_ = modifier;
    requestLayout();
}

uikit::CGSize LayoutNode::sizeWithin(uikit::CGSize space, uikit::CGSize own) const {
    // Example: with space 100×50 and own size 30×80, no fill gives 30×50, and fillsWidth gives
    // 100×50.
    return {modifier_.fillsWidth() ? space.width : std::min(own.width, space.width),
            modifier_.fillsHeight() ? space.height : std::min(own.height, space.height)};
}

}  // namespace platform::ui
