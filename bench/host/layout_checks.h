// Checks on a panel layout that a designer would otherwise find by looking
// hard at the picture or by trying the panel: gauges lying on one another or
// past the panel's edge, gauges squashed or stretched out of their
// background's proportions, mouse rectangles drawn too small for a finger at
// the screen's density, and gauges that belong together placed far apart.
#pragma once

#include "bench/host/module_library.h"
#include "bench/host/panel_layout.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kav::bench {

enum class LayoutFault {
    overlap,   // the entry lies partly over an earlier one, which it hides there
    off_panel, // the entry reaches past the panel
    aspect,    // drawn more than aspect_tolerance out of its background's proportions
    small,     // child rectangles under smallest_touch_mm across at the screen's density
    apart,     // far from the gauge it belongs with
};

// "overlap", "off_panel", "aspect", "small" or "apart".
const char* layout_fault_name(LayoutFault fault);

inline constexpr double aspect_tolerance = 0.02; // of the background's width to height
inline constexpr double smallest_touch_mm = 7;   // a fingertip's press

struct LayoutFinding {
    LayoutFault fault;
    std::size_t entry; // the layout entry it is about
    std::string text;  // one line, without the file and line
};

struct LayoutCheckOptions {
    // The screen's pixels an inch, the panel shown one of its pixels to one of
    // the screen's: rectangles are measured only when it is given.
    std::optional<double> screen_dpi;
};

// Every finding on the layout, entry by entry in layout order. Every entry
// must name a gauge of `library`.
std::vector<LayoutFinding> check_layout(const PanelLayout& layout, const ModuleLibrary& library,
                                        const LayoutCheckOptions& options = {});

// "SOURCE:LINE: TEXT", as the layout parser names a fault.
std::string layout_finding_line(const PanelLayout& layout, const LayoutFinding& finding);

// The findings as a list of {"line", "entry", "gauge", "fault", "text"}.
nlohmann::ordered_json layout_findings_json(const PanelLayout& layout,
                                            const std::vector<LayoutFinding>& findings);

} // namespace kav::bench
