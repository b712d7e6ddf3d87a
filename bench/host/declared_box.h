// A box a module declares in a gauge's pixels (a mouse rectangle, a text box),
// held in 64 bits: its fields are 32-bit, and its far edges (x + width) may lie
// past that range.
#pragma once

#include "bench/host/gauge_bitmaps.h"
#include "model/element.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace kav::bench {

struct DeclaredBox {
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;

    int64_t right() const { return x + width; }
    int64_t bottom() const { return y + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    // Whether the pixel at `point` lies in the box: its left and top edges in,
    // its right and bottom edges out.
    bool holds(Point point) const {
        return point.x >= x && point.x < right() && point.y >= y && point.y < bottom();
    }
    // Whether the box, of no negative size, lies wholly on a gauge of `size`.
    bool lies_within(Size size) const {
        return x >= 0 && y >= 0 && width >= 0 && height >= 0 && right() <= size.width &&
               bottom() <= size.height;
    }
    // "10,20 30 x 40": its corner and size.
    std::string text() const {
        return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + " x " +
               std::to_string(height);
    }
    friend bool operator==(const DeclaredBox&, const DeclaredBox&) = default;
};

inline DeclaredBox gauge_box(Size size) {
    return {0, 0, size.width, size.height};
}

// The part two boxes share (empty when they share none).
inline DeclaredBox intersection(const DeclaredBox& a, const DeclaredBox& b) {
    const int64_t left = std::max(a.x, b.x);
    const int64_t top = std::max(a.y, b.y);
    return {left, top, std::min(a.right(), b.right()) - left,
            std::min(a.bottom(), b.bottom()) - top};
}

} // namespace kav::bench
