/*
 * Turns each mouse rectangle into a 64-bit box and reasons about clicks by intersecting boxes and
 * testing points. The list is first flattened into a vector of pointers, so that an index there is
 * the rectangle's place in the list and in the findings. check_mouse_rects walks that vector once
 * and compares each child with the children before it, because the earliest child holding a point
 * takes the click. For cover it relies on click_point, which searches for one point that still
 * acts.
 */
#include "bench/host/mouse_checks.h"

#include <algorithm>

namespace kav::bench {
namespace {

// A box in gauge pixels: x, y, width, height.
struct Box {
    // 64 bits, so that x + width cannot overflow for 32-bit coordinates.
    int64_t x, y, width, height;

    bool empty() const { return width <= 0 || height <= 0; }
    // The right and bottom edges lie outside: a box at x 10 with width 5 holds 10 to 14.
    bool holds(Point point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
};

Box box_of(const MouseRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// Boxes that do not meet give a zero or negative size, which empty() reports: spans 0 to 10 and 15
// to 20 give left 15 and width 10 - 15 = -5.
Box intersection(const Box& a, const Box& b) {
    const int64_t left = std::max(a.x, b.x);
    const int64_t top = std::max(a.y, b.y);
    return {left, top, std::min(a.x + a.width, b.x + b.width) - left,
            std::min(a.y + a.height, b.y + b.height) - top};
}

std::string box_text(const Box& box) {
    return std::to_string(box.x) + "," + std::to_string(box.y) + " " + std::to_string(box.width) +
           " x " + std::to_string(box.height);
}

std::string rect_name(std::size_t index) {
    return "rectangle " + std::to_string(index);
}

// A parent's empty box stands for the whole gauge; it is no box to check.
bool has_box(const MouseRect& rect) {
    return rect.entry == MouseEntry::child ||
           (rect.entry == MouseEntry::parent && (rect.width != 0 || rect.height != 0));
}

// A click at the point reaches the entry only if no earlier child holds it; earlier parents are
// passed over, since they take no clicks. The index must be within the entries.
bool acts_on(const std::vector<const MouseRect*>& entries, std::size_t index, Point point) {
    for (std::size_t earlier = 0; earlier < index; ++earlier) {
        if (entries[earlier]->entry == MouseEntry::child &&
            box_of(*entries[earlier]).holds(point)) {
            return false;
        }
    }
    return box_of(*entries[index]).holds(point);
}

} // namespace

// A null list gives an empty vector. Any other list must finish with an end_of_list entry, the
// only thing that stops the walk. The pointers refer to the caller's list, which must outlive
// them.
std::vector<const MouseRect*> mouse_entries(const MouseRect* list) {
    std::vector<const MouseRect*> entries;
    for (const MouseRect* rect = list; rect != nullptr; ++rect) {
        entries.push_back(rect);
        if (rect->entry == MouseEntry::end_of_list) {
            break;
        }
    }
    return entries;
}

const char* mouse_fault_name(MouseFault fault) {
    switch (fault) {
    case MouseFault::outside:
        return "outside";
    case MouseFault::empty:
        return "empty";
    case MouseFault::overlap:
        return "overlap";
    case MouseFault::covered:
        return "covered";
    }
    return "unknown";
}

std::optional<Point> click_point(const MouseRect* list, std::size_t index, Size size) {
    const std::vector<const MouseRect*> entries = mouse_entries(list);
    if (index >= entries.size() || entries[index]->entry != MouseEntry::child) {
        return std::nullopt;
    }
    const Box box = box_of(*entries[index]);
    const Box visible = intersection(box, {0, 0, size.width, size.height});
    if (visible.empty()) {
        return std::nullopt;
    }
    // The centre is that of the whole box, not of its visible part, so it can fall outside the
    // gauge and has to be tested against the visible box too.
    const Point centre{static_cast<int32_t>(box.x + box.width / 2),
                       static_cast<int32_t>(box.y + box.height / 2)};
    if (visible.holds(centre) && acts_on(entries, index, centre)) {
        return centre;
    }
    // With the centre taken, the visible part is scanned from its top left corner, row by row. A
    // fully covered box costs a test of every pixel in it against the earlier entries.
    for (int64_t y = visible.y; y < visible.y + visible.height; ++y) {
        for (int64_t x = visible.x; x < visible.x + visible.width; ++x) {
            const Point point{static_cast<int32_t>(x), static_cast<int32_t>(y)};
            if (acts_on(entries, index, point)) {
                return point;
            }
        }
    }
    return std::nullopt;
}

std::vector<MouseFinding> check_mouse_rects(const MouseRect* list, Size size) {
    const std::vector<const MouseRect*> entries = mouse_entries(list);
    const Box gauge{0, 0, size.width, size.height};
    std::vector<MouseFinding> findings;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const MouseRect& rect = *entries[index];
        if (!has_box(rect)) {
            continue;
        }
        const Box box = box_of(rect);
        // An empty child gets this one finding; the tests below need a box with area.
        if (rect.entry == MouseEntry::child && box.empty()) {
            findings.push_back({MouseFault::empty, index, std::nullopt,
                                rect_name(index) + " (" + box_text(box) +
                                    ") has no area: it can never be clicked"});
            continue;
        }
        // Clipping to the gauge changes a box exactly when some part of it sticks out.
        const Box inside = intersection(box, gauge);
        if (inside.x != box.x || inside.y != box.y || inside.width != box.width ||
            inside.height != box.height) {
            findings.push_back({MouseFault::outside, index, std::nullopt,
                                rect_name(index) + " (" + box_text(box) +
                                    ") reaches outside the gauge's " + std::to_string(size.width) +
                                    " x " + std::to_string(size.height)});
        }
        if (rect.entry != MouseEntry::child) {
            continue;
        }
        // Looking only backwards reports each overlapping pair once, when its later rectangle is
        // reached.
        for (std::size_t earlier = 0; earlier < index; ++earlier) {
            const MouseRect& first = *entries[earlier];
            const Box common = intersection(box_of(first), box);
            if (first.entry != MouseEntry::child || common.empty()) {
                continue;
            }
            findings.push_back({MouseFault::overlap, earlier, index,
                                "rectangles " + std::to_string(earlier) + " and " +
                                    std::to_string(index) + " overlap in " + box_text(common) +
                                    ": a click there acts "
                                    "on " +
                                    std::to_string(earlier) + ", the first"});
        }
        // A child wholly off the gauge already has its outside finding, so only a partly visible
        // one is tested. Searching for a free point also catches a box that several earlier
        // children cover only between them.
        if (!inside.empty() && !click_point(list, index, size)) {
            findings.push_back({MouseFault::covered, index, std::nullopt,
                                rect_name(index) + " lies wholly under earlier rectangles: "
                                                   "it never acts"});
        }
    }
    return findings;
}

} // namespace kav::bench
