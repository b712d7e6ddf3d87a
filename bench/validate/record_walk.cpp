/*
 * Turns a module's raw pointers and lists into bounded results that checks can work on. walk_chain
 * flattens an element tree and walk_mouse_list cuts a rectangle list at its end mark; both hand
 * back what they read before stopping, with a fault text or a flag instead of an exception.
 * reach_point works on such a span of entries, and require_finite_chains turns the first fault of
 * walk_chain into an exception. No state is kept between calls.
 */
#include "bench/validate/record_walk.h"

#include "bench/host/error.h"

#include <algorithm>
#include <set>

namespace kav::bench {

std::string gauge_label(const GaugeHeader& header, std::size_t table_index) {
    return "gauge " + std::to_string(table_index + 1) + " (" + header.name + ")";
}

ChainWalk walk_chain(const GaugeHeader& header) {
    ChainWalk walk;
    if (header.elements == nullptr || header.elements[0] == nullptr) {
        walk.fault = "it declares no root element";
        return walk;
    }
    std::set<const Element*> seen;
    // Elements still to visit, the next on top: pre-order, children in order.
    std::vector<const Element*> pending{header.elements[0]};
    while (!pending.empty()) {
        const Element* element = pending.back();
        pending.pop_back();
        // Identity is the element's address, so an element listed under two parents stops the walk
        // just as a true cycle does.
        if (!seen.insert(element).second) {
            walk.fault =
                "its element chain comes back to an element it has passed (element " +
                std::to_string(std::ranges::find(walk.elements, element) - walk.elements.begin()) +
                ")";
            return walk;
        }
        // Tested before the push, so a chain of exactly 4096 elements passes and the next one is
        // the fault.
        if (walk.elements.size() == longest_chain) {
            walk.fault =
                "its element chain runs past " + std::to_string(longest_chain) + " elements";
            return walk;
        }
        walk.elements.push_back(element);
        if (element->children == nullptr) {
            continue;
        }
        std::size_t count = 0;
        while (element->children[count] != nullptr) {
            // At most 255 children pass: when entry 255 is not null either, count reaches 256 and
            // the walk stops without reading entry 256.
            if (++count == longest_child_list) {
                walk.fault = "element " + std::to_string(walk.elements.size() - 1) +
                             " has a child list without its null end within " +
                             std::to_string(longest_child_list) + " entries";
                return walk;
            }
        }
        // Pushed last to first so that the first child is popped next: children A, B go on as B, A
        // and A is visited with its whole subtree before B.
        for (std::size_t child = count; child-- > 0;) {
            pending.push_back(element->children[child]);
        }
    }
    return walk;
}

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

// The right and bottom edges are outside: x 10 with width 5 holds 10 to 14. The sums are made in
// 64 bits so that extreme fields can't overflow.
bool contains(const MouseRect& rect, Point point) {
    return int64_t{point.x} >= rect.x && int64_t{point.x} < int64_t{rect.x} + rect.width &&
           int64_t{point.y} >= rect.y && int64_t{point.y} < int64_t{rect.y} + rect.height;
}

std::optional<Point> reach_point(std::span<const MouseRect> entries, std::size_t index, Size size) {
    const MouseRect& rect = entries[index];
    // The part on the gauge. Any of it left uncovered holds a cell of the grid
    // that every box's edges cut it into, and so that cell's top-left corner.
    const int64_t left = std::max<int64_t>(rect.x, 0);
    const int64_t top = std::max<int64_t>(rect.y, 0);
    const int64_t right = std::min<int64_t>(int64_t{rect.x} + rect.width, size.width);
    const int64_t bottom = std::min<int64_t>(int64_t{rect.y} + rect.height, size.height);
    if (left >= right || top >= bottom) {
        return std::nullopt;
    }
    // Candidate corners are the visible part's own left and top plus the edges of earlier children
    // inside it. For a 10x10 rectangle at 0,0 whose left 4 columns are covered by an earlier
    // child, xs is {0, 4}, 0,0 is rejected and 4,0 is returned.
    std::vector<int64_t> xs{left};
    std::vector<int64_t> ys{top};
    std::vector<const MouseRect*> earlier;
    for (std::size_t other = 0; other < index; ++other) {
        const MouseRect& child = entries[other];
        if (child.entry != MouseEntry::child) {
            continue;
        }
        earlier.push_back(&child);
        for (int64_t x : {int64_t{child.x}, int64_t{child.x} + child.width}) {
            if (x > left && x < right) {
                xs.push_back(x);
            }
        }
        for (int64_t y : {int64_t{child.y}, int64_t{child.y} + child.height}) {
            if (y > top && y < bottom) {
                ys.push_back(y);
            }
        }
    }
    std::ranges::sort(xs);
    std::ranges::sort(ys);
    for (int64_t x : xs) {
        for (int64_t y : ys) {
            const Point point{static_cast<int32_t>(x), static_cast<int32_t>(y)};
            if (std::ranges::none_of(
                    earlier, [&](const MouseRect* child) { return contains(*child, point); })) {
                return point;
            }
        }
    }
    return std::nullopt;
}

void require_finite_chains(std::span<GaugeHeader* const> gauges) {
    for (std::size_t index = 0; index < gauges.size(); ++index) {
        ChainWalk walk = walk_chain(*gauges[index]);
        if (!walk.fault.empty()) {
            throw BenchError("not run: " + gauge_label(*gauges[index], index) + ": " + walk.fault);
        }
    }
}

} // namespace kav::bench
