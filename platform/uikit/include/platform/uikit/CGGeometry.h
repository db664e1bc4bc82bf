/*
 * Plain value types for points, sizes and rectangles in doubles, with memberwise equality,
 * CGRectMake to build a rectangle, and a stream operator printing {{x, y}, {w, h}} for test
 * messages.
 */
#pragma once
// Core Graphics geometry in density-independent points (1 point = 1 dp = 1 logical pixel).
#include <ostream>

namespace platform::uikit {

struct CGPoint {
    double x = 0;
    double y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    double width = 0;
    double height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

inline constexpr CGRect CGRectZero{};

inline CGRect CGRectMake(double x, double y, double width, double height) { return {{x, y}, {width, height}}; }

inline std::ostream& operator<<(std::ostream& out, const CGRect& rect) {
    return out << "{{" << rect.origin.x << ", " << rect.origin.y << "}, {" << rect.size.width << ", "
               << rect.size.height << "}}";
}

}  // namespace platform::uikit
