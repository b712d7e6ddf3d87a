/*
 * Finds faults in a gauge's mouse rectangles by geometry alone, without driving the gauge. Each
 * check bounds the list through walk_mouse_list and returns findings of its own. One compares the
 * boxes with the gauge and with each other, one goes from painted controls to the rectangles under
 * them, and one goes from rectangles to the text pixels they lie on. lint_gauge gathers the
 * controls and text boxes that the last two need and joins the three results in that order.
 */
#include "bench/host/mouse_checks.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string_view>

namespace kav::bench {
namespace {

std::string rect_name(std::size_t index) {
    return "rectangle " + std::to_string(index);
}

// A parent's empty box stands for the whole gauge; it is no box to check.
bool has_box(const MouseRect& rect) {
    // A parent with only one of width and height at zero still has a box to check, since
    // covers_whole_gauge wants both to be zero.
    return rect.entry == MouseEntry::child ||
           (rect.entry == MouseEntry::parent && !covers_whole_gauge(rect));
}

} // namespace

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
    case MouseFault::painted:
        return "painted";
    case MouseFault::text:
        return "text";
    }
    // Only a value outside the enumerators gets here. With no default case, a compiler that checks
    // switches over enums can point out a new fault left without a name.
    return "unknown";
}

// Compares each child with the children before it, so the cost grows with the square of the list,
// which walk_mouse_list bounds. A child without area gives one finding and is left at that; any
// other can give an outside finding, several overlaps and a covered one together. Parents are
// tested only for reaching outside.
std::vector<MouseFinding> check_mouse_rects(const MouseRect* list, Size size) {
    const std::span<const MouseRect> entries = walk_mouse_list(list).entries;
    std::vector<MouseFinding> findings;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const MouseRect& rect = entries[index];
        if (!has_box(rect)) {
            continue;
        }
        const DeclaredBox box = box_of(rect);
        if (rect.entry == MouseEntry::child && box.empty()) {
            findings.push_back(
                {MouseFault::empty, index, std::nullopt,
                 rect_name(index) + " (" + box.text() + ") has no area: it can never be clicked"});
            continue;
        }
        // Clipping to the gauge changes the box exactly when part of it lies beyond an edge: on a
        // gauge 100 wide, a box at x 90 and 20 wide is cut to 10 and so reported.
        const DeclaredBox inside = intersection(box, gauge_box(size));
        if (inside != box) {
            findings.push_back({MouseFault::outside, index, std::nullopt,
                                rect_name(index) + " (" + box.text() +
                                    ") reaches outside the gauge's " + std::to_string(size.width) +
                                    " x " + std::to_string(size.height)});
        }
        if (rect.entry != MouseEntry::child) {
            continue;
        }
        // Each overlapping pair is reported once, when the later of the two is reached. The
        // finding's `rect` is the earlier index, because child_at gives a press to the first child
        // in list order.
        for (std::size_t earlier = 0; earlier < index; ++earlier) {
            const MouseRect& first = entries[earlier];
            const DeclaredBox common = intersection(box_of(first), box);
            if (first.entry != MouseEntry::child || common.empty()) {
                continue;
            }
            findings.push_back({MouseFault::overlap, earlier, index,
                                "rectangles " + std::to_string(earlier) + " and " +
                                    std::to_string(index) + " overlap in " + common.text() +
                                    ": a click there acts "
                                    "on " +
                                    std::to_string(earlier) + ", the first"});
        }
        // A child wholly off the gauge has an empty `inside` and is already reported as outside,
        // so it is not called covered as well. For the others, no click point means that earlier
        // children hold every point of the visible part.
        if (!inside.empty() && !click_point(entries, index, size)) {
            findings.push_back({MouseFault::covered, index, std::nullopt,
                                rect_name(index) + " lies wholly under earlier rectangles: "
                                                   "it never acts"});
        }
    }
    return findings;
}

// Asks child_at, so a centre that lies only in a parent's box counts as having no rectangle. The
// findings carry no index, since the list has no entry to point at.
std::vector<MouseFinding>
check_painted_controls(const MouseRect* list, std::span<const artwork::PaintedControl> controls) {
    const std::span<const MouseRect> entries = walk_mouse_list(list).entries;
    std::vector<MouseFinding> findings;
    for (const artwork::PaintedControl& control : controls) {
        // floor rounds down on both sides of zero, where a plain cast would round toward it: a
        // centre of 12.5 tests pixel 12, and one of -0.5 tests pixel -1 rather than 0.
        const Point centre{static_cast<int32_t>(std::floor(control.centre_x())),
                           static_cast<int32_t>(std::floor(control.centre_y()))};
        if (child_at(entries, centre)) {
            continue;
        }
        std::ostringstream text;
        text << "the face's " << control.name << ' ' << artwork::shape_name(control.shape) << " ("
             << control.x << ',' << control.y << ' ' << control.width << " x " << control.height
             << ") has no rectangle under its centre: a click on it does nothing";
        findings.push_back({MouseFault::painted, std::nullopt, std::nullopt, text.str()});
    }
    return findings;
}

std::vector<MouseFinding>
check_rects_over_text(const MouseRect* list, Size size,
                      std::span<const std::pair<std::size_t, DeclaredBox>> texts,
                      std::span<const artwork::PaintedControl> controls) {
    const std::span<const MouseRect> entries = walk_mouse_list(list).entries;
    std::vector<MouseFinding> findings;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const MouseRect& rect = entries[index];
        // Clipping comes before the pixel count, so the share is one of the visible area, and the
        // loops below run over no more than the gauge however large the declared box is.
        const DeclaredBox box = intersection(box_of(rect), gauge_box(size));
        if (rect.entry != MouseEntry::child || box.empty()) {
            continue;
        }
        const bool shows_control = std::ranges::any_of(controls, [&](const auto& control) {
            return box.holds({static_cast<int32_t>(std::floor(control.centre_x())),
                              static_cast<int32_t>(std::floor(control.centre_y()))});
        });
        if (shows_control) {
            continue;
        }
        // The share of its pixels that some text box holds, and those boxes.
        int64_t over_text = 0;
        std::vector<std::size_t> under;
        for (int64_t y = box.y; y < box.bottom(); ++y) {
            for (int64_t x = box.x; x < box.right(); ++x) {
                const Point pixel{static_cast<int32_t>(x), static_cast<int32_t>(y)};
                bool held = false;
                // Counting pixels instead of adding up areas keeps overlapping text boxes from
                // counting twice: a pixel in two of them adds 1. The loop still goes on after a
                // hit, so that both elements are noted in `under`.
                for (const auto& [element, text] : texts) {
                    if (text.holds(pixel)) {
                        held = true;
                        if (std::ranges::find(under, element) == under.end()) {
                            under.push_back(element);
                        }
                    }
                }
                over_text += held ? 1 : 0;
            }
        }
        // The box is known to be non-empty here, so the divisor is not zero. The share must exceed
        // one half: 500 of 1000 pixels is passed over and 501 is reported, though the message
        // rounds it to 50 %.
        const double share = double(over_text) / double(box.width * box.height);
        if (!(share > 0.5)) {
            continue;
        }
        // The scan noted the elements in the order its pixels met them; the message lists them by
        // rising index.
        std::ranges::sort(under);
        std::ostringstream text;
        text << rect_name(index) << " (" << box.text() << ") lies mostly ("
             << std::lround(100 * share) << " %) over the text of element"
             << (under.size() > 1 ? "s " : " ");
        for (std::size_t at = 0; at < under.size(); ++at) {
            text << (at == 0 ? "" : ", ") << under[at];
        }
        text << " and the face shows no control in it: a click on the text acts";
        findings.push_back({MouseFault::text, index, std::nullopt, text.str()});
    }
    return findings;
}

// A null list is allowed: it walks to no entries, so the rectangle checks find nothing, while each
// control painted on the gauge is still reported.
std::vector<MouseFinding> lint_gauge(const GaugeHeader& header, Size size) {
    std::vector<MouseFinding> findings = check_mouse_rects(header.mouse_rects, size);
    std::vector<artwork::PaintedControl> painted;
    for (const artwork::PaintedControl& control : artwork::painted_controls) {
        // Making a string_view of the header's name compares the characters, not the addresses.
        if (control.gauge == std::string_view(header.name)) {
            painted.push_back(control);
        }
    }
    for (MouseFinding& finding : check_painted_controls(header.mouse_rects, painted)) {
        findings.push_back(std::move(finding));
    }
    std::vector<std::pair<std::size_t, DeclaredBox>> texts;
    const std::vector<const Element*> chain = element_chain(header);
    for (std::size_t index = 0; index < chain.size(); ++index) {
        if (chain[index]->kind == ElementKind::string) {
            // The cast depends on the kind tested just above: only a string element may be read as
            // a StringElement. The index stored with its box counts the whole chain, so strings at
            // places 1 and 4 are reported as 1 and 4.
            const auto& string = *reinterpret_cast<const StringElement*>(chain[index]);
            texts.push_back({index,
                             {string.element.position.x, string.element.position.y,
                              string.box_width, string.box_height}});
        }
    }
    for (MouseFinding& finding : check_rects_over_text(header.mouse_rects, size, texts, painted)) {
        findings.push_back(std::move(finding));
    }
    return findings;
}

} // namespace kav::bench
