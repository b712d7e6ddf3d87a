#include "bench/render/lighting.h"

#include "bench/host/gauge_parts.h"
#include "bench/sim/token_numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kav::bench {
namespace {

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

// The switch strip's dimmer knobs.
constexpr const GaugePart& panel_dimmer = gauge_part("KAVSwitches", "panel dimmer");
constexpr const GaugePart& instrument_dimmer = gauge_part("KAVSwitches", "instrument dimmer");
static_assert(panel_dimmer.gauge == instrument_dimmer.gauge);

double smoothstep(double from, double to, double value) {
    const double t = std::clamp((value - from) / (to - from), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Off at the knob's lowest stop, full at its highest.
double dimmer_level(const GaugePart& dimmer, double setting) {
    return std::isfinite(setting)
               ? std::clamp((setting - dimmer.lowest) / (dimmer.highest - dimmer.lowest), 0.0, 1.0)
               : 0.0;
}

} // namespace

uint32_t Light::shown(uint32_t rgb) const {
    if (!night || rgb == 0) {
        return rgb;
    }
    const std::array<uint32_t, 3> channels = {rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF};
    const double marking = smoothstep(night_model.marking_from, night_model.marking_to,
                                      *std::ranges::max_element(channels) / 255.0);
    uint32_t shown = 0;
    for (std::size_t channel = 0; channel < channels.size(); ++channel) {
        const double value =
            channels[channel] * (night_model.ambient + level * night_model.lamp[channel] * marking);
        shown = shown << 8 | static_cast<uint32_t>(std::min(255.0, std::round(value)));
    }
    return shown != 0 ? shown : 0x010101;
}

void Light::show(std::span<uint32_t> row) const {
    if (night) {
        std::ranges::transform(row, row.begin(), [this](uint32_t rgb) { return shown(rgb); });
    }
}

GaugeLamps lamps_of(std::string_view gauge) {
    if (std::ranges::binary_search(instrument_gauges, gauge)) {
        return {.pictures = LampSet::instruments, .text = LampSet::instruments};
    }
    return {.pictures = LampSet::panel, .text = std::nullopt};
}

GaugeLight Lamps::of(std::string_view gauge) const {
    if (!night) {
        return {};
    }
    const GaugeLamps sets = lamps_of(gauge);
    const auto light = [this](std::optional<LampSet> by) {
        return by ? Light{.night = true, .level = level(*by)} : Light{};
    };
    return {.pictures = light(sets.pictures), .text = light(sets.text)};
}

Light Lamps::paint() const {
    return {.night = night, .level = panel};
}

Lamps panel_lamps(const Panel& panel, bool night) {
    if (!night) {
        return {};
    }
    Lamps lamps{.night = true, .instruments = 1, .panel = 1};
    for (std::size_t index = 0; index < panel.gauge_count(); ++index) {
        if (panel.gauge(index).name() != panel_dimmer.gauge) {
            continue;
        }
        for (const ElementResult& result : panel.gauge(index).results()) {
            if (result.chain_index == panel_dimmer.element) {
                lamps.panel = dimmer_level(panel_dimmer, result.axes[0]);
            } else if (result.chain_index == instrument_dimmer.element) {
                lamps.instruments = dimmer_level(instrument_dimmer, result.axes[0]);
            }
        }
        break;
    }
    if (!(panel.tokens().number(token::instrument_lights) > 0)) {
        lamps.instruments = 0;
        lamps.panel = 0;
    }
    return lamps;
}

} // namespace kav::bench
