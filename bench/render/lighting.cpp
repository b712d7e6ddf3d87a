#include "bench/render/lighting.h"

#include "bench/sim/token_numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kav::bench {
namespace {

// What shows of every colour with the lamps off: the night outside.
constexpr double ambient = 0.06;
// The lamps' colour, red, green and blue: an incandescent warm white.
constexpr std::array<double, 3> lamp = {1.0, 0.9, 0.75};
// The brightest channel over which a colour turns from a surface the lamps
// leave dark into a marking they light.
constexpr double marking_from = 0.3;
constexpr double marking_to = 0.7;

// The gauges the instrument lamps light, in name order; every other gauge is
// lit by the panel's.
constexpr std::array<std::string_view, 17> instrument_gauges = {
    "HSI",         "KAVAirspeed",   "KAVAltimeter",    "KAVAmpVolt",
    "KAVAttitude", "KAVCOMPANNUNC", "KAVEGTOAT",       "KAVFLAPINDICATOR",
    "KAVFuel",     "KAVFuelFlow",   "KAVFuelPressCHT", "KAVG",
    "KAVOBS",      "KAVOil",        "KAVRPM",          "KAVTurn",
    "KAVVSI",
};
static_assert(std::ranges::is_sorted(instrument_gauges));

// The switch strip's dimmer knobs, by chain index, and the knobs' stops.
constexpr std::string_view switch_strip = "KAVSwitches";
constexpr std::size_t panel_dimmer_knob = 1;
constexpr std::size_t instrument_dimmer_knob = 2;
constexpr double dimmer_lowest = -60;
constexpr double dimmer_highest = 240;

double smoothstep(double from, double to, double value) {
    const double t = std::clamp((value - from) / (to - from), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double dimmer_level(double setting) {
    return std::isfinite(setting)
               ? std::clamp((setting - dimmer_lowest) / (dimmer_highest - dimmer_lowest), 0.0, 1.0)
               : 0.0;
}

} // namespace

uint32_t Light::shown(uint32_t rgb) const {
    if (!night || rgb == 0) {
        return rgb;
    }
    const std::array<uint32_t, 3> channels = {rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF};
    const double marking =
        smoothstep(marking_from, marking_to, *std::ranges::max_element(channels) / 255.0);
    uint32_t shown = 0;
    for (std::size_t channel = 0; channel < channels.size(); ++channel) {
        const double value = channels[channel] * (ambient + level * lamp[channel] * marking);
        shown = shown << 8 | static_cast<uint32_t>(std::min(255.0, std::round(value)));
    }
    return shown != 0 ? shown : 0x010101;
}

void Light::show(std::span<uint32_t> row) const {
    if (night) {
        std::ranges::transform(row, row.begin(), [this](uint32_t rgb) { return shown(rgb); });
    }
}

GaugeLight PanelLights::of(std::string_view gauge) const {
    if (lighting == Lighting::day) {
        return {};
    }
    if (std::ranges::binary_search(instrument_gauges, gauge)) {
        const Light lamps{.night = true, .level = instruments};
        return {.pictures = lamps, .text = lamps};
    }
    return {.pictures = paint(), .text = {}};
}

Light PanelLights::paint() const {
    return {.night = lighting == Lighting::night, .level = panel};
}

PanelLights panel_lights(Lighting lighting, const Panel& panel) {
    if (lighting == Lighting::day) {
        return {};
    }
    PanelLights lights{.lighting = Lighting::night, .instruments = 1, .panel = 1};
    for (std::size_t index = 0; index < panel.gauge_count(); ++index) {
        if (panel.gauge(index).name() != switch_strip) {
            continue;
        }
        for (const ElementResult& result : panel.gauge(index).results()) {
            if (result.chain_index == panel_dimmer_knob) {
                lights.panel = dimmer_level(result.axes[0]);
            } else if (result.chain_index == instrument_dimmer_knob) {
                lights.instruments = dimmer_level(result.axes[0]);
            }
        }
        break;
    }
    if (!(panel.tokens().number(token::instrument_lights) > 0)) {
        lights.instruments = 0;
        lights.panel = 0;
    }
    return lights;
}

} // namespace kav::bench
