/*
 * Bounds a raw mouse list and answers which child a press acts on and where a given child can be
 * pressed. walk_mouse_list makes the span that the other two work on, so it comes first. child_at
 * applies the rule that the first child in list order wins, and click_point works backwards from
 * it, trying points until child_at returns the wanted index.
 */
#include "bench/host/mouse_list.h"

#include <vector>

namespace kav::bench {

MouseWalk walk_mouse_list(const MouseRect* list) {
    if (list == nullptr) {
        return {};
    }
    for (std::size_t count = 0; count < longest_mouse_list; ++count) {
        if (list[count].entry == MouseEntry::end_of_list) {
            return {std::span(list, count), true};
        }
    }
    return {std::span(list, longest_mouse_list), false};
}

std::optional<std::size_t> child_at(std::span<const MouseRect> entries, Point point) {
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (entries[index].entry == MouseEntry::child && box_of(entries[index]).holds(point)) {
            return index;
        }
    }
    return std::nullopt;
}

std::optional<Point> click_point(std::span<const MouseRect> entries, std::size_t index, Size size) {
    if (index >= entries.size() || entries[index].entry != MouseEntry::child) {
        return std::nullopt;
    }
    const DeclaredBox box = box_of(entries[index]);
    const DeclaredBox visible = intersection(box, gauge_box(size));
    if (visible.empty()) {
        return std::nullopt;
    }
    // Every coordinate below lies on the gauge, so within 32 bits.
    const auto acts = [&](int64_t x, int64_t y) {
        const Point point{static_cast<int32_t>(x), static_cast<int32_t>(y)};
        // Later entries are left out, since they cannot take a press from this one. An empty
        // result from child_at never equals the index.
        return child_at(entries.first(index + 1), point) == index;
    };
    // This is the centre of the declared box, so it can lie off the gauge: a box at x 90 and 30
    // wide has its centre at 105, outside a gauge 100 wide, and the grid below decides.
    const int64_t centre_x = box.x + box.width / 2;
    const int64_t centre_y = box.y + box.height / 2;
    if (centre_x >= visible.x && centre_x < visible.right() && centre_y >= visible.y &&
        centre_y < visible.bottom() && acts(centre_x, centre_y)) {
        return Point{static_cast<int32_t>(centre_x), static_cast<int32_t>(centre_y)};
    }
    // Any part of the box left uncovered holds a cell of the grid that the
    // earlier children's edges cut it into, and so that cell's top-left corner.
    std::vector<int64_t> xs{visible.x};
    std::vector<int64_t> ys{visible.y};
    for (const MouseRect& earlier : entries.first(index)) {
        if (earlier.entry != MouseEntry::child) {
            continue;
        }
        const DeclaredBox other = box_of(earlier);
        for (int64_t x : {other.x, other.right()}) {
            if (x > visible.x && x < visible.right()) {
                xs.push_back(x);
            }
        }
        for (int64_t y : {other.y, other.bottom()}) {
            if (y > visible.y && y < visible.bottom()) {
                ys.push_back(y);
            }
        }
    }
    // Sorted, the search meets the leftmost free column first and its topmost point, whatever
    // order the children came in. Duplicate edges only repeat a test.
    std::ranges::sort(xs);
    std::ranges::sort(ys);
    for (int64_t x : xs) {
        for (int64_t y : ys) {
            if (acts(x, y)) {
                return Point{static_cast<int32_t>(x), static_cast<int32_t>(y)};
            }
        }
    }
    return std::nullopt;
}

} // namespace kav::bench
