/*
 * Works out how colours look at night. panel_lamps reads the dimmer knobs and the lights token
 * into two lamp levels, Lamps::of picks the level for a gauge's pictures and text by the gauge's
 * name, and Light::shown turns one colour into what that level shows of it. The tables decide
 * which lamps light a gauge and which of its pictures respond otherwise than as markings. By day
 * colours pass through unchanged.
 */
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
// lamps_of finds names by binary search, which could miss some if the table were out of order.
static_assert(std::ranges::is_sorted(instrument_gauges));

// The pictures that are not markings, by gauge and bitmap id.
struct PictureLight {
    std::string_view gauge;
    int32_t first; // ids first to last, every `step`
    int32_t last;
    int32_t step;
    LightResponse response;
};
// clang-format off
constexpr PictureLight picture_lights[] = {
    // gauge            first  last  step  response
    {"KAVRadioAudio",   4402,  4420, 2,    LightResponse::source},  // the key lamps, lit
    {"KAVRadioAudio",   4427,  4431, 2,    LightResponse::source},  // the marker lamps, lit
    {"KAVRadioXpndr",   4441,  4441, 1,    LightResponse::source},  // the reply lamp, lit
    {"KAVGPS",          4619,  4622, 1,    LightResponse::source},  // the four pages
    {"KAVGPSNAV",       4626,  4627, 1,    LightResponse::source},  // NAV and GPS, lit
    {"KAVAttitude",     4256,  4256, 1,    LightResponse::surface}, // the pitch card
    {"KAVAttitude",     4261,  4261, 1,    LightResponse::surface}, // the bank ring
};
// clang-format on

// The switch strip's dimmer knobs.
constexpr const GaugePart& panel_dimmer = gauge_part("KAVSwitches", "panel dimmer");
constexpr const GaugePart& instrument_dimmer = gauge_part("KAVSwitches", "instrument dimmer");
// panel_lamps looks for one gauge by name and reads both knobs from it.
static_assert(panel_dimmer.gauge == instrument_dimmer.gauge);

double smoothstep(double from, double to, double value) {
    // from and to must differ. A value a quarter of the way gives 0.0625 * 2.5 = 0.15625, and one
    // halfway gives 0.5.
    const double t = std::clamp((value - from) / (to - from), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Off at the knob's lowest stop, full at its highest.
double dimmer_level(const GaugePart& dimmer, double setting) {
    // A setting that is NaN or infinite counts as off; clamp alone would let NaN through.
    return std::isfinite(setting)
               ? std::clamp((setting - dimmer.lowest) / (dimmer.highest - dimmer.lowest), 0.0, 1.0)
               : 0.0;
}

} // namespace

uint32_t Light::shown(uint32_t rgb) const {
    // Pure black is the transparent colour of keyed pictures, so it must stay exactly black.
    if (!night || rgb == 0) {
        return rgb;
    }
    const std::array<uint32_t, 3> channels = {rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF};
    const auto marking_of = [](uint32_t channel) {
        return smoothstep(night_model.marking_from, night_model.marking_to, channel / 255.0);
    };
    // A surface is judged by its weakest channel, so one strong channel does not make it a
    // marking; other pictures are judged by their strongest. Pure red, 0xFF0000, counts as 0 on a
    // surface and as 255 elsewhere.
    const double marking =
        marking_of(response == LightResponse::surface ? *std::ranges::min_element(channels)
                                                      : *std::ranges::max_element(channels));
    uint32_t shown = 0;
    for (std::size_t channel = 0; channel < channels.size(); ++channel) {
        const double lamps = level * night_model.lamp[channel];
        double factor = night_model.ambient + lamps * marking;
        // A source shines by itself: the lamp level plays no part, and at full marking the factor
        // is 1, which keeps its own colour.
        if (response == LightResponse::source) {
            factor = night_model.ambient + (1 - night_model.ambient) * marking;
        } else if (response == LightResponse::surface) {
            factor = night_model.ambient + lamps * (night_model.surface_share +
                                                    (1 - night_model.surface_share) * marking);
        }
        const double value = channels[channel] * factor;
        shown = shown << 8 | static_cast<uint32_t>(std::min(255.0, std::round(value)));
    }
    // A dim colour that rounds down to black would be keyed transparent, so it becomes the darkest
    // grey instead.
    return shown != 0 ? shown : 0x010101;
}

LightResponse picture_response(std::string_view gauge, int32_t id) {
    // Ids between the steps do not match: for KAVRadioAudio, 4404 is a source while 4403 falls
    // through to marked.
    for (const PictureLight& row : picture_lights) {
        if (row.gauge == gauge && id >= row.first && id <= row.last &&
            (id - row.first) % row.step == 0) {
            return row.response;
        }
    }
    return LightResponse::marked;
}

const char* light_response_name(LightResponse response) {
    switch (response) {
    case LightResponse::marked:
        return "marked";
    case LightResponse::source:
        return "source";
    case LightResponse::surface:
        return "surface";
    }
    return "marked";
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
    // Without a lamp set for its text, Lamps::of gives the text a default Light, whatever the
    // panel's level.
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
    // Both sets start at full, which stands when there is no switch strip or no result for a knob.
    // Only the first strip found is read.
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
    // Negated so that NaN, like zero, turns both sets off whatever the knobs say; the ambient part
    // in Light::shown remains.
    if (!(panel.tokens().number(token::instrument_lights) > 0)) {
        lamps.instruments = 0;
        lamps.panel = 0;
    }
    return lamps;
}

} // namespace kav::bench
