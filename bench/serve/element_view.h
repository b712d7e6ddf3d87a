// What the live page draws of each element after an update, and the JSON the
// stream carries it in: a whole panel when a viewer connects or the module is
// reloaded, then per update only the fields that changed.
#pragma once

#include "bench/host/gauge_instance.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kav::bench {

// One element as the page draws it, each number rounded (round_for_view) so
// that a value that has not visibly moved is not sent again.
struct ElementView {
    ElementKind kind = ElementKind::static_image;
    bool hidden = false; // a placement the renderer would not draw (not a number, far off)
    double rotation = 0; // needle: degrees clockwise from its bitmap as drawn, (-180, 180]
    double turned = 0;   // needle: degrees it turned since the update before, clockwise
                         // positive, along the way it travels (see view_of)
    double value = 0;    // needle: its callback's result, from which the next turn is told
    double x = 0;        // slider, sprite: offset in pixels; moving: travel, 0 to 1
    double y = 0;
    double angle = 0;  // sprite: degrees counter-clockwise
    int32_t image = 0; // icon: index into its run
    std::string text;  // string
    bool operator==(const ElementView&) const = default;
};

// Numbers go to the page in steps of 1 / view_steps: a ten-thousandth of a
// pixel or a degree. Dividing the whole number of steps, rather than
// multiplying by a step, gives the double nearest the decimal, which JSON
// writes shortest. Numbers too large for such steps (a longitude token's
// 2^48 a turn) go in whole units.
inline constexpr double view_steps = 1e4;
inline double round_for_view(double value) {
    return std::abs(value) < 1e11 ? std::round(value * view_steps) / view_steps : std::round(value);
}

// The view of element `result.chain_index` of `gauge` after an update.
// `previous` is the element's view after the update before, or null for a
// new instance (which turns nothing: its needles are placed at once). A
// needle's turn is the way it travelled: with a turn limit, the short way
// (the limit is below half a turn); without one, along the dial from the
// previous value to the new one when calibrated, else the change of its value
// in degrees; whole turns beyond the first are left out.
ElementView view_of(const GaugeInstance& gauge, const ElementResult& result,
                    const ElementView* previous);

// Every element of the gauge, in chain order.
std::vector<ElementView> views_of(const GaugeInstance& gauge,
                                  const std::vector<ElementView>* previous);

// The fields the page draws, by kind: needle "r" (rotation) and "d" (turned),
// slider, moving and sprite "x" and "y", sprite "a" (angle), icon "i", string
// "s"; "h": true while hidden.
nlohmann::json view_json(const ElementView& view);

// The fields of `now` that differ from `before` ("h" given as false when an
// element shows again); an empty object when nothing changed. A needle's "d"
// goes with every change of its rotation.
nlohmann::json view_change_json(const ElementView& before, const ElementView& now);

} // namespace kav::bench
