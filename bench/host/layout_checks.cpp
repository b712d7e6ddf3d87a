/*
 * Measures a panel layout's gauges against one another, the panel and their own backgrounds, and
 * turns what it finds into text or JSON. check_layout runs one LayoutChecker, which goes through
 * the entries in layout order and gathers its findings in a list. A finding refers to its gauge by
 * index, so the functions that print findings need the same layout the check was given.
 */
#include "bench/host/layout_checks.h"

#include "bench/host/declared_box.h"
#include "bench/host/mouse_list.h"
#include "bench/host/text.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kav::bench {
namespace {

constexpr double millimetres_per_inch = 25.4;

// Gauges a pilot reads or works together, so that a panel shows them side by
// side: each `companion` belongs by the nearest `gauge` of the panel.
struct Companions {
    // Both names are compared whole and exactly with the names in the layout.
    std::string_view gauge;
    std::string_view companion;
    // Ends the finding's text, after the measured distance and the limit.
    std::string_view why;
};
// clang-format off
constexpr Companions companions[] = {
    {"HSI",             "KAVGPSNAV",        "the NAV/GPS annunciator says which source the HSI shows"},
    {"HSI",             "KAVCOMPANNUNC",    "the compass slaving control slaves and slews the HSI's card"},
    {"KAVFLAPSELECTOR", "KAVFLAPINDICATOR", "the flap position answers the flap lever"},
};
// clang-format on

DeclaredBox panel_box(const LayoutGauge& gauge) {
    return {gauge.x, gauge.y, gauge.width, gauge.height};
}

// A finding's own prefix gives only the line of the entry it is about; this names the line of the
// other gauge in the text.
std::string line_of(const LayoutGauge& gauge) {
    return "(line " + std::to_string(gauge.line) + ")";
}

// The shortest distance between two boxes, 0 when they touch or overlap.
double distance(const DeclaredBox& a, const DeclaredBox& b) {
    // The gap along one axis: of the two differences at most one is positive, and 0 wins when the
    // spans meet. Spans 0 to 100 and 130 to 230 give max(0, 30, -230) = 30.
    const auto gap = [](int64_t near_start, int64_t near_end, int64_t far_start, int64_t far_end) {
        return static_cast<double>(
            std::max<int64_t>({0, far_start - near_end, near_start - far_end}));
    };
    // Gaps on both axes combine as the corner-to-corner distance: 30 across and 40 down give 50.
    // With a gap on one axis only, the result is that gap.
    return std::hypot(gap(a.x, a.right(), b.x, b.right()), gap(a.y, a.bottom(), b.y, b.bottom()));
}

// Holds the state of one check. The native sizes are looked up once, at construction, and shared
// by the aspect and rectangle checks; each check adds to findings_ through add.
class LayoutChecker {
  public:
    LayoutChecker(const PanelLayout& layout, const ModuleLibrary& library,
                  const LayoutCheckOptions& options)
        : layout_(layout), library_(library), options_(options), sizes_(gauge_sizes(library)) {}

    // Findings come out by entry, and within an entry in the order of the calls here. The list is
    // moved out at the end, so a checker serves for one call.
    std::vector<LayoutFinding> check() {
        for (std::size_t entry = 0; entry < layout_.gauges.size(); ++entry) {
            overlaps(entry);
            if (std::optional<std::string> fault =
                    off_panel_fault(layout_.gauges[entry], layout_)) {
                add(LayoutFault::off_panel, entry, *fault);
            }
            aspect(entry);
            // Without a density, pixels cannot be turned into millimetres, so this check is left
            // out.
            if (options_.screen_dpi) {
                small_rectangles(entry, *options_.screen_dpi);
            }
            apart(entry);
        }
        return std::move(findings_);
    }

  private:
    void add(LayoutFault fault, std::size_t entry, std::string text) {
        findings_.push_back({fault, entry, std::move(text)});
    }

    void overlaps(std::size_t entry) {
        const LayoutGauge& gauge = layout_.gauges[entry];
        // Looking only at earlier entries tests each pair once and puts the finding on the later
        // gauge, the one drawn on top.
        for (std::size_t earlier = 0; earlier < entry; ++earlier) {
            const LayoutGauge& under = layout_.gauges[earlier];
            const DeclaredBox common = intersection(panel_box(under), panel_box(gauge));
            if (!common.empty()) {
                add(LayoutFault::overlap, entry,
                    gauge.name + " overlaps " + under.name + " " + line_of(under) + " in " +
                        common.text() + ", drawn over it");
            }
        }
    }

    // A size the background's proportions give to the nearest pixel, across
    // or down, is as near as pixels come.
    void aspect(std::size_t entry) {
        const LayoutGauge& gauge = layout_.gauges[entry];
        // at() throws for a name the library does not have, hence the rule that every entry names
        // one of its gauges.
        const Size native = sizes_.at(gauge.name);
        // The cast keeps the division from being an integer one: 150 x 100 must give 1.5, not 1.
        const double drawn = static_cast<double>(gauge.width) / gauge.height;
        const double own = static_cast<double>(native.width) / native.height;
        const double ratio = drawn / own;
        // Rounding alone can exceed the tolerance on a small gauge. A 300 x 200 background drawn
        // 20 wide needs a height of 13.33; at 20 x 13 the ratio is 1.538 / 1.5 = 1.026, past 0.02,
        // yet 13 is the nearest height and passes. The last test swaps the sides to get the
        // nearest width for the height in the same way.
        if (std::abs(ratio - 1) <= aspect_tolerance ||
            gauge.height == proportional_height(native, gauge.width) ||
            gauge.width == proportional_height({native.height, native.width}, gauge.height)) {
            return;
        }
        add(LayoutFault::aspect, entry,
            gauge.name + " is drawn " + std::to_string(gauge.width) + " x " +
                std::to_string(gauge.height) + ", " + decimal_text(drawn, 2) +
                " wide to 1 high, where its background (" + std::to_string(native.width) + " x " +
                std::to_string(native.height) + ") is " + decimal_text(own, 2) + ": " +
                decimal_text(std::abs(ratio - 1) * 100, 0) +
                (ratio > 1 ? " % too wide" : " % too narrow") + "; \"gauge " + gauge.name + " " +
                std::to_string(gauge.x) + " " + std::to_string(gauge.y) + " " +
                std::to_string(gauge.width) + "\" keeps its proportions");
    }

    // The gauge's child rectangles, as drawn on the panel, narrower or lower
    // than a fingertip on a screen of `dpi` pixels an inch.
    void small_rectangles(std::size_t entry, double dpi) {
        const LayoutGauge& gauge = layout_.gauges[entry];
        const Size native = sizes_.at(gauge.name);
        // Rectangles are declared in the background's pixels, so each axis is scaled to the panel
        // by its own factor; a stretched gauge has two different ones.
        const double scale_x = static_cast<double>(gauge.width) / native.width;
        const double scale_y = static_cast<double>(gauge.height) / native.height;
        const double millimetres = millimetres_per_inch / dpi; // of one panel pixel
        const std::span<const MouseRect> entries =
            walk_mouse_list(library_.find_gauge(gauge.name).mouse_rects).entries;
        // Holds positions in the whole mouse list, skipped entries counted, so that a reported
        // number finds the rectangle in the module's list.
        std::vector<std::size_t> small;
        std::size_t smallest = 0;
        double smallest_across = 0;
        double smallest_down = 0;
        for (std::size_t index = 0; index < entries.size(); ++index) {
            if (entries[index].entry != MouseEntry::child) {
                continue;
            }
            // Its part on the gauge, where a press reaches it.
            const DeclaredBox box = intersection(box_of(entries[index]), gauge_box(native));
            if (box.empty()) {
                continue; // never pressed: the gauge lint names it
            }
            // At 127 dpi a panel pixel is 0.2 mm. A rectangle 60 wide on a gauge drawn at half
            // size covers 30 pixels, or 6 mm, and is reported; 35 pixels would be 7 mm.
            const double across = static_cast<double>(box.width) * scale_x * millimetres;
            const double down = static_cast<double>(box.height) * scale_y * millimetres;
            if (std::min(across, down) >= smallest_touch_mm) {
                continue;
            }
            // This must come before the push_back below, as the empty list marks the first small
            // rectangle, when there is nothing to compare with. On a tie the earlier one stays the
            // smallest.
            if (small.empty() ||
                std::min(across, down) < std::min(smallest_across, smallest_down)) {
                smallest = index;
                smallest_across = across;
                smallest_down = down;
            }
            small.push_back(index);
        }
        if (small.empty()) {
            return;
        }
        std::string text =
            gauge.name + " drawn " + std::to_string(gauge.width) + " x " +
            std::to_string(gauge.height) + " has " + counted(small.size(), "rectangle") +
            " under " + number_text(smallest_touch_mm) + " mm across at " + number_text(dpi) +
            " dpi (" + decimal_text(smallest_touch_mm / millimetres, 0) + " pixels): ";
        for (std::size_t index = 0; index < small.size(); ++index) {
            text += (index == 0 ? "" : ", ") + std::to_string(small[index]);
        }
        // With a single rectangle its index already stands in the list, so only its size follows;
        // with more, the size needs the index it belongs to.
        text += (small.size() == 1 ? ", " : "; the smallest, " + std::to_string(smallest) + ", ") +
                decimal_text(smallest_across, 1) + " x " + decimal_text(smallest_down, 1) + " mm";
        add(LayoutFault::small, entry, text);
    }

    // Runs for companions only, so a pair is reported once, on the companion's entry. Where the
    // panel has several gauges of the partner's name, the nearest one counts.
    void apart(std::size_t entry) {
        const LayoutGauge& gauge = layout_.gauges[entry];
        for (const Companions& pair : companions) {
            if (gauge.name != pair.companion) {
                continue;
            }
            const LayoutGauge* nearest = nullptr;
            double nearest_distance = 0;
            for (const LayoutGauge& other : layout_.gauges) {
                const double away = distance(panel_box(gauge), panel_box(other));
                if (other.name == pair.gauge && (nearest == nullptr || away < nearest_distance)) {
                    nearest = &other;
                    nearest_distance = away;
                }
            }
            // A panel without the partner gauge gives no finding: there is nothing to be far from.
            if (nearest == nullptr) {
                continue;
            }
            // Near: within half the smaller side of the larger of the two.
            const LayoutGauge& larger =
                int64_t(nearest->width) * nearest->height >= int64_t(gauge.width) * gauge.height
                    ? *nearest
                    : gauge;
            // Larger is meant by area, multiplied in 64 bits so that large sides do not overflow.
            // For a 300 x 280 gauge and a 100 x 40 companion the limit is 280 / 2 = 140 pixels;
            // exactly 140 still counts as near.
            const double near = std::min(larger.width, larger.height) / 2.0;
            if (nearest_distance > near) {
                add(LayoutFault::apart, entry,
                    gauge.name + " is " + decimal_text(nearest_distance, 0) + " pixels from the " +
                        nearest->name + " " + line_of(*nearest) + ", more than " +
                        decimal_text(near, 0) + ": " + std::string(pair.why));
            }
        }
    }

    // The layout, library and options are held by reference and must outlive the checker;
    // check_layout builds and uses it within one expression.
    const PanelLayout& layout_;
    const ModuleLibrary& library_;
    const LayoutCheckOptions& options_;
    const std::map<std::string, Size> sizes_;
    std::vector<LayoutFinding> findings_;
};

} // namespace

const char* layout_fault_name(LayoutFault fault) {
    switch (fault) {
    case LayoutFault::overlap:
        return "overlap";
    case LayoutFault::off_panel:
        return "off_panel";
    case LayoutFault::aspect:
        return "aspect";
    case LayoutFault::small:
        return "small";
    case LayoutFault::apart:
        return "apart";
    }
    // Reached only by a value that is none of the enumerators.
    return "unknown";
}

std::vector<LayoutFinding> check_layout(const PanelLayout& layout, const ModuleLibrary& library,
                                        const LayoutCheckOptions& options) {
    return LayoutChecker(layout, library, options).check();
}

std::string layout_finding_line(const PanelLayout& layout, const LayoutFinding& finding) {
    // at() throws if the finding's index lies past the end of this layout's gauges.
    return layout.source + ":" + std::to_string(layout.gauges.at(finding.entry).line) + ": " +
           finding.text;
}

nlohmann::ordered_json layout_findings_json(const PanelLayout& layout,
                                            const std::vector<LayoutFinding>& findings) {
    // Starting from an array makes an empty set of findings come out as [] and not null; the
    // ordered type keeps the keys as written below.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const LayoutFinding& finding : findings) {
        const LayoutGauge& gauge = layout.gauges.at(finding.entry);
        list.push_back({{"line", gauge.line},
                        {"entry", finding.entry},
                        {"gauge", gauge.name},
                        {"fault", layout_fault_name(finding.fault)},
                        {"text", finding.text}});
    }
    return list;
}

} // namespace kav::bench
