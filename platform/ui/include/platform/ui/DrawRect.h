#pragma once
// What a host paints: filled rectangles in dp, in painting order.
#include <ostream>

#include "platform/ui/Theme.h"
#include "platform/uikit/CGGeometry.h"

namespace platform::ui {

struct DrawRect {
    uikit::CGRect rect;
    Color color;
    bool operator==(const DrawRect&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DrawRect& op) {
    return out << "DrawRect{" << op.rect << ", 0x" << std::hex << op.color.argb << std::dec << "}";
}

}  // namespace platform::ui
