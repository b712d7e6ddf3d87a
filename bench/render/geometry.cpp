/*
 * Turns rectangles with fractional edges into boxes of whole pixels and intersects such boxes; two
 * boxes overlap when their intersection is not empty.
 */
#include "bench/render/geometry.h"

#include <algorithm>
#include <cmath>

namespace kav::bench {

double snapped(double value) {
    constexpr double rounding = 1e-9;
    const double nearest = std::round(value);
    return std::abs(value - nearest) < rounding ? nearest : value;
}

bool PixelBox::overlaps(const PixelBox& other) const {
    return !intersection(other).empty();
}

PixelBox PixelBox::intersection(const PixelBox& other) const {
    const int32_t left = std::max(x, other.x);
    const int32_t top = std::max(y, other.y);
    // Boxes that lie apart give a negative size, cut to 0: 0 to 4 against 6 to 9 gives 4 - 6.
    return {left, top, std::max(0, std::min(right(), other.right()) - left),
            std::max(0, std::min(bottom(), other.bottom()) - top)};
}

PixelBox PixelBox::around(const Rect& rect) {
    // Far beyond any picture, and nothing for what is not a number, so that
    // every edge converts.
    static constexpr double beyond = 1e9;
    auto edge = [](double value) {
        return std::isnan(value) ? 0.0 : std::clamp(snapped(value), -beyond, beyond);
    };
    // Without snapping, a right edge of 3.0000000004 would round up to 4 and add a column. The
    // limits keep right - left within 2e9, which int32_t holds.
    const auto left = static_cast<int32_t>(std::floor(edge(rect.x)));
    const auto top = static_cast<int32_t>(std::floor(edge(rect.y)));
    const auto right = static_cast<int32_t>(std::ceil(edge(rect.x + rect.width)));
    const auto bottom = static_cast<int32_t>(std::ceil(edge(rect.y + rect.height)));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

} // namespace kav::bench
