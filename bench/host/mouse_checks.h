// Checks on a gauge's mouse rectangles that a panel builder would otherwise
// find by clicking: rectangles reaching outside the gauge or with no area,
// child rectangles that overlap, where the first in list order silently takes
// every click in the overlap, controls the face shows with no rectangle under
// them, and rectangles that lie on the gauge's digits or text with no
// control shown in them.
#pragma once

#include "bench/host/declared_box.h"
#include "bench/host/gauge_bitmaps.h"
#include "bench/host/mouse_list.h"
#include "model/gauge_header.h"
#include "resources/generator/painted_controls.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kav::bench {

enum class MouseFault {
    outside, // the box reaches outside the gauge
    empty,   // a child whose box has no area: it can never be clicked
    overlap, // two children overlap; the first takes the clicks there
    covered, // earlier children cover every point of a child's box inside the gauge
    painted, // a control the face paints has no child under its centre: a click there does nothing
    text,    // a child lies mostly over the gauge's text, and the face paints no control in it
};

// "outside", "empty", "overlap", "covered", "painted" or "text".
const char* mouse_fault_name(MouseFault fault);

struct MouseFinding {
    MouseFault fault;
    std::optional<std::size_t> rect;  // its index in the list; none for a painted control
    std::optional<std::size_t> other; // an overlap's later rectangle
    std::string text;                 // one line, naming the rectangles by index
};

// Every finding on the list of a gauge of `size`, in list order.
std::vector<MouseFinding> check_mouse_rects(const MouseRect* list, Size size);

// Each of `controls` (painted on the gauge's face) that no child rectangle of
// the list holds the centre of, in order.
std::vector<MouseFinding> check_painted_controls(const MouseRect* list,
                                                 std::span<const artwork::PaintedControl> controls);

// Each child rectangle of the list more than half of whose area (on a gauge
// of `size`) lies in the boxes `texts` (the gauge's string elements, by their
// element indices) and that holds the centre of none of `controls`: a click
// on what looks like a reading acts, with nothing shown to say so.
std::vector<MouseFinding>
check_rects_over_text(const MouseRect* list, Size size,
                      std::span<const std::pair<std::size_t, DeclaredBox>> texts,
                      std::span<const artwork::PaintedControl> controls);

// What kavbench lint finds on the gauge: check_mouse_rects, then
// check_painted_controls and check_rects_over_text with the controls the
// artwork paints on its face at places of its own (painted_controls.h).
std::vector<MouseFinding> lint_gauge(const GaugeHeader& header, Size size);

} // namespace kav::bench
