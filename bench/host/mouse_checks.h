// Checks on a gauge's mouse rectangles that a panel builder would otherwise
// find by clicking: rectangles reaching outside the gauge or with no area, and
// child rectangles that overlap, where the first in list order silently takes
// every click in the overlap.
#pragma once

#include "bench/host/gauge_bitmaps.h"
#include "model/gauge_header.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kav::bench {

// The entries of a mouse rectangle list, its end of list included.
std::vector<const MouseRect*> mouse_entries(const MouseRect* list);

enum class MouseFault {
    outside, // the box reaches outside the gauge
    empty,   // a child whose box has no area: it can never be clicked
    overlap, // two children overlap; the first takes the clicks there
    covered, // earlier children cover every point of a child's box inside the gauge
};

// "outside", "empty", "overlap" or "covered".
const char* mouse_fault_name(MouseFault fault);

struct MouseFinding {
    MouseFault fault;
    std::size_t rect;                 // its index in the list
    std::optional<std::size_t> other; // an overlap's later rectangle
    std::string text;                 // one line, naming the rectangles by index
};

// Every finding on the list of a gauge of `size`, in list order.
std::vector<MouseFinding> check_mouse_rects(const MouseRect* list, Size size);

// The first point, from the box's centre outwards row by row, where a click
// acts on child `index` of the list: inside the gauge and in no earlier
// child's box. None when no such point exists.
std::optional<Point> click_point(const MouseRect* list, std::size_t index, Size size);

} // namespace kav::bench
