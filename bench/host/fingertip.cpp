/*
 * Moves a touch that misses the child rectangles onto a small one close by. One pass clips each
 * child's box to the gauge, tests the touch against the grown box and keeps the nearest in locals;
 * the touch is then clamped into that box. Nothing is kept between calls.
 */
#include "bench/host/fingertip.h"

#include "bench/host/declared_box.h"
#include "bench/host/mouse_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kav::bench {
namespace {

// How far `at` lies outside the span from `low` to `high`, 0 within it.
double outside(double at, double low, double high) {
    return at < low ? low - at : at > high ? at - high : 0;
}

} // namespace

Point touched_point(std::span<const MouseRect> entries, Point point, Size size,
                    Fingertip fingertip) {
    // Written as a negated test so that a NaN size also returns the point unchanged; a zero would
    // otherwise divide below.
    if (child_at(entries, point) || !(fingertip.half_width > 0 && fingertip.half_height > 0)) {
        return point;
    }
    const double centre_x = point.x + 0.5;
    const double centre_y = point.y + 0.5;
    double nearest = std::numeric_limits<double>::infinity();
    DeclaredBox chosen;
    for (const MouseRect& rect : entries) {
        const DeclaredBox box = intersection(box_of(rect), gauge_box(size));
        if (rect.entry != MouseEntry::child || box.empty()) {
            continue;
        }
        const bool narrow = box.width < 2 * fingertip.half_width;
        const bool low = box.height < 2 * fingertip.half_height;
        if (!narrow && !low) {
            continue;
        }
        // The box grown, where it is smaller than a fingertip, to a fingertip
        // round its centre.
        const double middle_x = box.x + box.width / 2.0;
        const double middle_y = box.y + box.height / 2.0;
        const double reach_x = narrow ? fingertip.half_width : box.width / 2.0;
        const double reach_y = low ? fingertip.half_height : box.height / 2.0;
        if (std::abs(centre_x - middle_x) > reach_x || std::abs(centre_y - middle_y) > reach_y) {
            continue;
        }
        // With half_width 10 and a box from 100 to 112, a touch on pixel 114 has its centre at
        // 114.5, which is 8.5 from the middle and so in reach. It lies 2.5 outside, or 0.25
        // fingertips, and presses pixel 111.
        const double distance =
            std::hypot(outside(centre_x, box.x, box.right()) / fingertip.half_width,
                       outside(centre_y, box.y, box.bottom()) / fingertip.half_height);
        if (distance < nearest) {
            nearest = distance;
            chosen = box;
        }
    }
    if (chosen.empty()) {
        return point;
    }
    // Within the gauge, so within 32 bits.
    return {static_cast<int32_t>(std::clamp<int64_t>(point.x, chosen.x, chosen.right() - 1)),
            static_cast<int32_t>(std::clamp<int64_t>(point.y, chosen.y, chosen.bottom() - 1))};
}

} // namespace kav::bench
