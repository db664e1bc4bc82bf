/*
 * Lays out a column: emitNode makes the ColumnNode, reapplies the modifier on every run and runs
 * the content, whose nodes arrange stacks top to bottom.
 */
#include <algorithm>

#include "LayoutNode.h"
#include "platform/ui/Composition.h"
#include "platform/ui/Layout.h"

namespace platform::ui {
namespace {

class ColumnNode final : public LayoutNode {
public:
    std::string_view element() const override { return "Column"; }

protected:
    uikit::CGRect arrange(uikit::CGRect space) override {
        const double top = space.origin.y;
        const double bottom = top + space.size.height;
        double next = top;
        double widest = 0;
        forEachLayoutChild([&](LayoutNode& child) {
            // Each child gets the full width and the height still left, never negative: in a 100
            // dp space after a 60 dp child, the next is offered 40 dp.
            const auto placed = child.layout({{space.origin.x, next}, {space.size.width, std::max(0.0, bottom - next)}});
            next += placed.size.height;
            widest = std::max(widest, placed.size.width);
        });
        // The content size is the widest child by the summed child heights.
        return {space.origin, sizeWithin(space.size, {widest, next - top})};
    }
};

}  // namespace

void Column(Modifier modifier, std::function<void()> content, std::source_location site) {
    emitNode<ColumnNode>(
        site, [] { return std::make_unique<ColumnNode>(); },
        [modifier](ColumnNode& node) { node.setModifier(modifier); }, std::move(content));
}

}  // namespace platform::ui
