// The panel by day or at night: the light each gauge's pictures and text are
// drawn in, from the lamps the switch strip turns on and dims.
#pragma once

#include "bench/host/panel.h"

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kav::bench {

// The constants of the night's light (Light::shown), in one place: the live
// view's page is sent them and lights its pictures with the same sums.
struct NightModel {
    double ambient;             // what shows of every colour with the lamps off: the night outside
    std::array<double, 3> lamp; // the lamps' colour, red, green and blue
    double marking_from;        // the brightest channel over which a colour turns from a
    double marking_to;          // surface the lamps leave dark into a marking they light
    double surface_share;       // of the lamps' light a painted surface shows (LightResponse)
};
inline constexpr NightModel night_model{
    .ambient = 0.06,
    .lamp = {1.0, 0.9, 0.75}, // an incandescent warm white
    .marking_from = 0.3,
    .marking_to = 0.7,
    .surface_share = 0.3,
};

// How a picture takes the light at night (picture_response):
// - marked: a face with markings, as Light describes;
// - source: a lamp or a screen, which lights itself: each colour shows as
//   colour x (ambient + (1 - ambient) x marking(colour)), its lit parts as
//   by day whatever the lamps, its dark parts dark;
// - surface: a painted surface with markings on it (the attitude
//   indicator's sky and ground): the paint shows surface_share of the
//   lamps' light and only white markings take it all, marking measured by
//   the colour's faintest channel: colour x (ambient + level x lamp x
//   (surface_share + (1 - surface_share) x white(colour))).
enum class LightResponse { marked, source, surface };

// The light a picture or a text is drawn in. By day everything shows as
// drawn. At night the cockpit is dark but for the lamps on the markings:
// each colour, in channels of 0 to 1, shows as
//     colour x (ambient + level x lamp x marking(colour))
// where `lamp` is the lamps' warm white and marking(colour) rises smoothly
// from 0 to 1 as the colour's brightest channel goes from 0.3 to 0.7, so
// that faces, cases and paint stay dark and numerals, marks and coloured
// bands take the light.
struct Light {
    bool night = false;
    double level = 0; // the lamps on it: 0 off to 1 full
    LightResponse response = LightResponse::marked;

    auto operator<=>(const Light&) const = default;

    // 0x00RRGGBB as this light shows it. Pure black stays pure black and no
    // other colour becomes it, as black is transparent in every picture but
    // a gauge's background.
    uint32_t shown(uint32_t rgb) const;
    // The same for a row of pixels, in place.
    void show(std::span<uint32_t> row) const;
};

// How one gauge is lit: its pictures, and its text, which on the radios and
// displays glows by itself.
struct GaugeLight {
    Light pictures;
    Light text;

    auto operator<=>(const GaugeLight&) const = default;
};

// How bitmap `id` of gauge `gauge` takes the light, from one table: the lit
// images of the lamps and the screens are sources (the audio selector's key
// and marker lamps, the transponder's reply lamp, the GPS's pages and its
// NAV/GPS annunciator), the attitude indicator's card and ring surfaces;
// every other picture is marked.
LightResponse picture_response(std::string_view gauge, int32_t id);

// "marked", "source" or "surface".
const char* light_response_name(LightResponse response);

// The two sets of lamps a panel has.
enum class LampSet { instruments, panel };

// Which lamps light a gauge: its pictures, and its text, which glows by
// itself (none) on the radios and displays. The instruments (the flight and
// engine dials and the navigation displays drawn as dials) are lit by their
// lamps, their text (the altimeter's setting window, a drum) with them; every
// other gauge by the panel's, its text glowing.
struct GaugeLamps {
    LampSet pictures;
    std::optional<LampSet> text;
};
GaugeLamps lamps_of(std::string_view gauge);

// The lamps of a panel: by day none matters, as everything shows as drawn.
struct Lamps {
    bool night = false;
    double instruments = 0; // the instruments' lamps, 0 off to 1 full
    double panel = 0;       // the panel's own: the radios' faces, the switch strip, lettering

    bool operator==(const Lamps&) const = default;

    // The level of `set`, 0 off to 1 full.
    double level(LampSet set) const { return set == LampSet::instruments ? instruments : panel; }
    // How `gauge` is lit (lamps_of).
    GaugeLight of(std::string_view gauge) const;
    // The panel's paint between the gauges.
    Light paint() const;
};

// The lamps of `panel`, at night or by day (none). At night the instrument
// lights (token 10, the strip's INSTR LIGHTS) light both the instruments and
// the panel, each at its dimmer's level: read off the switch strip's DIMMER
// INSTR and DIMMER PANEL knobs, from off at the knob's lowest stop (-60
// degrees) to full at its highest (240), or full with no switch strip on the
// panel (or none updated yet). The strip's NAV LIGHTS, LDG LIGHT and STROBE
// light the outside of the aircraft, and DIMMER MAP a map light aimed at the
// pilot's lap: none of them lights the panel.
Lamps panel_lamps(const Panel& panel, bool night);

} // namespace kav::bench
