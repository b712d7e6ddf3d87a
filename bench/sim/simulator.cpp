#include "bench/sim/simulator.h"

#include "bench/sim/navigation.h"
#include "bench/sim/token_numbers.h"
#include "bench/sim/tuning.h"

#include <algorithm>
#include <cmath>

namespace kav::bench {
namespace {

constexpr double flap_full = 16384.0;
constexpr double flap_rate = flap_full / 10.0; // a second: ten seconds from up to full
constexpr double magneto_drop = 75.0;          // rpm on one magneto
constexpr double rpm_rate = 800.0;             // a second, spooling
constexpr double oil_pressure_rate = 3000.0;   // pounds per square foot a second
constexpr double manifold_rate = 5.0 * 45;     // five inches of mercury a second
constexpr double deviation_unit = 12.7;        // token value per degree: 127 at 10 degrees

using Apply = void (*)(Systems&, TokenStore&, uint32_t value);

struct Effect {
    uint32_t id;
    Apply apply;
};

void step_megahertz(TokenStore& tokens, uint32_t token, const Band& band, int direction) {
    tokens.set_integer(token, step_megahertz(band, tokens.integer(token), direction));
}

void step_channel(TokenStore& tokens, uint32_t token, const Band& band, int direction) {
    tokens.set_integer(token, step_channel(band, tokens.integer(token), direction));
}

void swap(TokenStore& tokens, uint32_t active, uint32_t standby) {
    uint32_t was_active = tokens.integer(active);
    tokens.set_integer(active, tokens.integer(standby));
    tokens.set_integer(standby, was_active);
}

void step_degrees(TokenStore& tokens, uint32_t token, int direction) {
    tokens.set(token, step_whole_degrees(tokens.number(token), direction));
}

void step_code(TokenStore& tokens, int digit, int direction) {
    tokens.set_integer(token::transponder_code,
                       step_code_digit(tokens.integer(token::transponder_code), digit, direction));
}

void step_setting(TokenStore& tokens, int direction) {
    tokens.set(token::barometric_setting,
               step_millibars(tokens.number(token::barometric_setting), direction));
}

void power_bus(Systems& systems, TokenStore& tokens) {
    tokens.set(token::avionics_master, systems.avionics_switch && systems.battery ? 1.0 : 0.0);
}

void set_dme_audio(Systems& systems, TokenStore& tokens, int channel, bool on) {
    systems.dme_audio[channel] = on;
    tokens.set(token::dme_audio, systems.dme_audio[0] || systems.dme_audio[1] ? 1.0 : 0.0);
}

void set_magnetos(Systems& systems, TokenStore& tokens, uint32_t magnetos) {
    Systems::Engine& engine = systems.engine;
    if (engine.running && magnetos == 0) {
        engine = {.running = false,
                  .settling = true,
                  .rpm = tokens.number(token::engine_rpm) +
                         (systems.magnetos == 3 ? 0.0 : magneto_drop),
                  .fuel_flow = tokens.number(token::fuel_flow),
                  .oil_pressure = tokens.number(token::oil_pressure),
                  .manifold_pressure = tokens.number(token::manifold_pressure)};
    } else if (engine.running && !engine.settling) {
        bool was_both = systems.magnetos == 3;
        bool now_both = magnetos == 3;
        if (was_both != now_both) {
            tokens.set(token::engine_rpm, tokens.number(token::engine_rpm) +
                                              (now_both ? magneto_drop : -magneto_drop));
        }
    }
    systems.magnetos = magnetos;
}

void crank(Systems& systems, TokenStore&) {
    Systems::Engine& engine = systems.engine;
    if (!engine.running && systems.magnetos != 0 && systems.battery) {
        engine.running = true;
        engine.settling = true;
    }
}

void set_flaps(TokenStore& tokens, double handle) {
    tokens.set(token::flap_handle, handle);
}

// clang-format off
constexpr Effect effects[] = {
    {0x1003B, [](Systems&, TokenStore& t, uint32_t) { set_flaps(t, 0.0); }},
    {0x1003D, [](Systems&, TokenStore& t, uint32_t) { set_flaps(t, flap_full / 3); }},
    {0x1003F, [](Systems&, TokenStore& t, uint32_t) { set_flaps(t, flap_full * 2 / 3); }},
    {0x10043, [](Systems&, TokenStore& t, uint32_t) { set_flaps(t, flap_full); }},
    {0x10064, [](Systems&, TokenStore& t, uint32_t) { step_megahertz(t, token::comm1_frequency, comm_band, -1); }},
    {0x10065, [](Systems&, TokenStore& t, uint32_t) { step_megahertz(t, token::comm1_frequency, comm_band, +1); }},
    {0x10066, [](Systems&, TokenStore& t, uint32_t) { step_channel(t, token::comm1_frequency, comm_band, -1); }},
    {0x10067, [](Systems&, TokenStore& t, uint32_t) { step_channel(t, token::comm1_frequency, comm_band, +1); }},
    {0x10068, [](Systems&, TokenStore& t, uint32_t) { step_megahertz(t, token::nav1_standby_frequency, nav_band, -1); }},
    {0x10069, [](Systems&, TokenStore& t, uint32_t) { step_megahertz(t, token::nav1_standby_frequency, nav_band, +1); }},
    {0x1006C, [](Systems&, TokenStore& t, uint32_t) { step_megahertz(t, token::nav2_standby_frequency, nav_band, -1); }},
    {0x1006D, [](Systems&, TokenStore& t, uint32_t) { step_megahertz(t, token::nav2_standby_frequency, nav_band, +1); }},
    {0x10073, [](Systems&, TokenStore& t, uint32_t) { step_code(t, 3, +1); }},
    {0x10074, [](Systems&, TokenStore& t, uint32_t) { step_code(t, 2, +1); }},
    {0x10075, [](Systems&, TokenStore& t, uint32_t) { step_code(t, 1, +1); }},
    {0x10076, [](Systems&, TokenStore& t, uint32_t) { step_code(t, 0, +1); }},
    {0x1007E, [](Systems&, TokenStore& t, uint32_t) { step_degrees(t, token::nav1_course, -1); }},
    {0x1007F, [](Systems&, TokenStore& t, uint32_t) { step_degrees(t, token::nav1_course, +1); }},
    {0x10080, [](Systems&, TokenStore& t, uint32_t) { step_degrees(t, token::nav2_course, -1); }},
    {0x10081, [](Systems&, TokenStore& t, uint32_t) { step_degrees(t, token::nav2_course, +1); }},
    {0x100B3, [](Systems&, TokenStore&, uint32_t) {}}, // sent as the panel opens; nothing relies on it
    {0x100D6, [](Systems&, TokenStore& t, uint32_t v) { t.set(token::instrument_lights, v); }},
    {0x100D7, [](Systems&, TokenStore& t, uint32_t v) { t.set(token::landing_light, v); }},
    {0x100FB, [](Systems& s, TokenStore&, uint32_t) { s.dme_receiver = 1; }},
    {0x100FC, [](Systems& s, TokenStore&, uint32_t) { s.dme_receiver = 2; }},
    {0x10128, [](Systems&, TokenStore& t, uint32_t) { t.set(token::nav1_audio, 0.0); }},
    {0x10129, [](Systems&, TokenStore& t, uint32_t) { t.set(token::nav2_audio, 0.0); }},
    {0x1012A, [](Systems& s, TokenStore& t, uint32_t) { set_dme_audio(s, t, 0, false); }},
    {0x1012B, [](Systems& s, TokenStore& t, uint32_t) { set_dme_audio(s, t, 1, false); }},
    {0x1012C, [](Systems&, TokenStore& t, uint32_t) { t.set(token::adf_audio, 0.0); }},
    {0x1012D, [](Systems&, TokenStore& t, uint32_t) { t.set(token::nav1_audio, 1.0); }},
    {0x1012E, [](Systems&, TokenStore& t, uint32_t) { t.set(token::nav2_audio, 1.0); }},
    {0x1012F, [](Systems& s, TokenStore& t, uint32_t) { set_dme_audio(s, t, 0, true); }},
    {0x10130, [](Systems& s, TokenStore& t, uint32_t) { set_dme_audio(s, t, 1, true); }},
    {0x10131, [](Systems&, TokenStore& t, uint32_t) { t.set(token::adf_audio, 1.0); }},
    {0x10157, [](Systems&, TokenStore& t, uint32_t) { step_degrees(t, token::heading_bug, +1); }},
    {0x10158, [](Systems&, TokenStore& t, uint32_t) { step_degrees(t, token::heading_bug, -1); }},
    {0x1015B, [](Systems&, TokenStore& t, uint32_t) { step_setting(t, +1); }},
    {0x1015C, [](Systems&, TokenStore& t, uint32_t) { step_setting(t, -1); }},
    {0x101E7, [](Systems& s, TokenStore& t, uint32_t) { set_magnetos(s, t, 0); }},
    {0x101E8, [](Systems& s, TokenStore& t, uint32_t) { set_magnetos(s, t, 1); }},
    {0x101E9, [](Systems& s, TokenStore& t, uint32_t) { set_magnetos(s, t, 2); }},
    {0x101EA, [](Systems& s, TokenStore& t, uint32_t) { set_magnetos(s, t, 3); }},
    {0x101EB, [](Systems& s, TokenStore& t, uint32_t) { crank(s, t); }},
    {0x10204, [](Systems&, TokenStore& t, uint32_t) { t.set(token::strobe_switch, 1.0); }},
    {0x10205, [](Systems&, TokenStore& t, uint32_t) { t.set(token::strobe_switch, 0.0); }},
    {0x10218, [](Systems&, TokenStore& t, uint32_t) { t.set_integer(token::pitot_heat, 1); }},
    {0x10219, [](Systems&, TokenStore& t, uint32_t) { t.set_integer(token::pitot_heat, 0); }},
    {0x102BD, [](Systems&, TokenStore& t, uint32_t v) { t.set(token::fuel_pump, v); }},
    {0x102BF, [](Systems&, TokenStore& t, uint32_t) { t.set(token::strobe_light, t.number(token::strobe_light) > 0 ? 0.0 : 1.0); }},
    {0x102C1, [](Systems& s, TokenStore& t, uint32_t) { s.battery = !s.battery; power_bus(s, t); }},
    {0x102C2, [](Systems& s, TokenStore&, uint32_t) { s.generator = !s.generator; }},
    {0x102F5, [](Systems& s, TokenStore& t, uint32_t v) { s.avionics_switch = v != 0; power_bus(s, t); }},
    {0x10347, [](Systems& s, TokenStore&, uint32_t) { s.gps_navigation = !s.gps_navigation; }},
    {0x1034B, [](Systems&, TokenStore& t, uint32_t v) { t.set(token::nav_lights, v); }},
    {0x10384, [](Systems&, TokenStore& t, uint32_t) { step_megahertz(t, token::comm2_standby_frequency, comm_band, -1); }},
    {0x10385, [](Systems&, TokenStore& t, uint32_t) { step_megahertz(t, token::comm2_standby_frequency, comm_band, +1); }},
    {0x10387, [](Systems&, TokenStore& t, uint32_t) { step_channel(t, token::comm2_standby_frequency, comm_band, -1); }},
    {0x10389, [](Systems&, TokenStore& t, uint32_t) { step_channel(t, token::comm2_standby_frequency, comm_band, +1); }},
    {0x1038C, [](Systems&, TokenStore& t, uint32_t) { swap(t, token::comm2_active_frequency, token::comm2_standby_frequency); }},
    {0x1038D, [](Systems&, TokenStore& t, uint32_t) { step_channel(t, token::nav1_standby_frequency, nav_band, -1); }},
    {0x1038E, [](Systems&, TokenStore& t, uint32_t) { step_channel(t, token::nav1_standby_frequency, nav_band, +1); }},
    {0x10390, [](Systems&, TokenStore& t, uint32_t) { swap(t, token::nav1_active_frequency, token::nav1_standby_frequency); }},
    {0x10391, [](Systems&, TokenStore& t, uint32_t) { step_channel(t, token::nav2_standby_frequency, nav_band, -1); }},
    {0x10392, [](Systems&, TokenStore& t, uint32_t) { step_channel(t, token::nav2_standby_frequency, nav_band, +1); }},
    {0x10393, [](Systems&, TokenStore& t, uint32_t v) { t.set_integer(token::nav2_standby_frequency, v); }},
    {0x10394, [](Systems&, TokenStore& t, uint32_t) { swap(t, token::nav2_active_frequency, token::nav2_standby_frequency); }},
    {0x10397, [](Systems&, TokenStore& t, uint32_t) { step_code(t, 3, -1); }},
    {0x10398, [](Systems&, TokenStore& t, uint32_t) { step_code(t, 2, -1); }},
    {0x10399, [](Systems&, TokenStore& t, uint32_t) { step_code(t, 1, -1); }},
    {0x1039A, [](Systems&, TokenStore& t, uint32_t) { step_code(t, 0, -1); }},
    {0x1039F, [](Systems& s, TokenStore&, uint32_t) { s.transmitter = 1; }},
    {0x103A0, [](Systems& s, TokenStore&, uint32_t) { s.transmitter = 2; }},
    {0x103AE, [](Systems&, TokenStore& t, uint32_t v) { t.set(token::marker_audio, v); }},
    {0x10414, [](Systems&, TokenStore& t, uint32_t) {
        t.set(token::recorded_maximum_g, t.number(token::acceleration));
        t.set(token::recorded_minimum_g, t.number(token::acceleration)); }},
};
// clang-format on

// Ambient pressure at an altitude in the standard atmosphere, in the manifold
// pressure token's unit (inches of mercury times 45): a stopped engine's
// manifold reads it.
double ambient_manifold_pressure(double altitude) {
    return 29.92 * 45 * std::pow(1.0 - 6.8756e-6 * std::clamp(altitude, -2000.0, 36000.0), 5.2559);
}

// Moves a token toward `target` by at most `rate` times `seconds`; true once there.
bool settle(TokenStore& tokens, uint32_t token, double target, double rate, double seconds) {
    double value = tokens.number(token);
    double moved = value + std::clamp(target - value, -rate * seconds, rate * seconds);
    tokens.set(token, moved);
    return moved == target;
}

void move_flaps(TokenStore& tokens, double seconds) {
    settle(tokens, token::flap_position, tokens.number(token::flap_handle), flap_rate, seconds);
}

void record_acceleration(TokenStore& tokens) {
    double now = tokens.number(token::acceleration);
    tokens.set(token::recorded_maximum_g, std::max(tokens.number(token::recorded_maximum_g), now));
    tokens.set(token::recorded_minimum_g, std::min(tokens.number(token::recorded_minimum_g), now));
}

// A hand-set avionics master is taken as the switch's position, and as the
// battery's when it reads on.
void adopt_bus(Systems& systems, const TokenStore& tokens) {
    bool on = tokens.number(token::avionics_master) == 1.0;
    if (on != (systems.avionics_switch && systems.battery)) {
        systems.avionics_switch = on;
        systems.battery = systems.battery || on;
    }
}

} // namespace

bool Simulator::derives(uint32_t token) {
    static constexpr uint32_t derived[] = {
        token::dme1_distance,
        token::dme1_speed,
        token::dme2_distance,
        token::dme2_speed,
        token::nav1_course_deviation,
        token::nav1_to_from,
        token::nav1_signal,
        token::nav2_course_deviation,
        token::nav2_to_from,
        token::nav2_signal,
        token::nav2_relative_bearing,
        token::turn_ball,
        token::turn_rate,
        token::pitch,
        token::flap_position,
        token::acceleration,
        token::dme_time,
    };
    return std::ranges::find(derived, token) != std::end(derived);
}

std::vector<uint32_t> Simulator::known_events() {
    std::vector<uint32_t> ids;
    for (const Effect& effect : effects) {
        ids.push_back(effect.id);
    }
    return ids;
}

void Simulator::apply(const SentEvent& event, TokenStore& tokens) {
    auto found = std::ranges::find(effects, event.id, &Effect::id);
    if (found == std::end(effects)) {
        unhandled_.add(event);
        return;
    }
    found->apply(systems_, tokens, event.value);
}

bool Simulator::knows(uint32_t event_id) const {
    return std::ranges::find(effects, event_id, &Effect::id) != std::end(effects);
}

void Simulator::step(std::span<const SentEvent> events, double seconds, TokenStore& tokens) {
    // The model runs whole, reading the given tokens as they are given.
    const TokenStore::Frozen given(tokens, given_);
    advance(events, seconds, tokens);
}

void Simulator::advance(std::span<const SentEvent> events, double seconds, TokenStore& tokens) {
    adopt_bus(systems_, tokens);
    for (const SentEvent& event : events) {
        apply(event, tokens);
    }
    run_engine(tokens, seconds);
    move_flaps(tokens, seconds);
    AircraftFix aircraft = flight_.step(tokens, seconds);
    record_acceleration(tokens);
    read_receivers(tokens, aircraft);
}

void Simulator::run_engine(TokenStore& tokens, double seconds) {
    Systems::Engine& engine = systems_.engine;
    if (!engine.settling) {
        return;
    }
    if (!engine.running) {
        tokens.set(token::fuel_flow, 0.0);
        settle(tokens, token::engine_rpm, 0.0, rpm_rate, seconds);
        settle(tokens, token::oil_pressure, 0.0, oil_pressure_rate, seconds);
        settle(tokens, token::manifold_pressure,
               ambient_manifold_pressure(tokens.number(token::altitude)), manifold_rate, seconds);
        return;
    }
    double rpm = engine.rpm - (systems_.magnetos == 3 ? 0.0 : magneto_drop);
    tokens.set(token::fuel_flow, engine.fuel_flow);
    bool settled = settle(tokens, token::engine_rpm, rpm, rpm_rate, seconds);
    settled &= settle(tokens, token::oil_pressure, engine.oil_pressure, oil_pressure_rate, seconds);
    settled &=
        settle(tokens, token::manifold_pressure, engine.manifold_pressure, manifold_rate, seconds);
    engine.settling = !settled;
}

void Simulator::read_receivers(TokenStore& tokens, const AircraftFix& aircraft) const {
    struct Receiver {
        uint32_t frequency, course, signal, deviation, to_from, distance, speed;
        double deviation_sign; // NAV 1's deviation is read mirrored by the HSI
    };
    static constexpr Receiver receivers[2] = {
        {token::nav1_active_frequency, token::nav1_course, token::nav1_signal,
         token::nav1_course_deviation, token::nav1_to_from, token::dme1_distance, token::dme1_speed,
         -1.0},
        {token::nav2_active_frequency, token::nav2_course, token::nav2_signal,
         token::nav2_course_deviation, token::nav2_to_from, token::dme2_distance, token::dme2_speed,
         +1.0},
    };
    const bool powered = tokens.number(token::avionics_master) == 1.0;
    double minutes[2] = {-1.0, -1.0};
    for (std::size_t index = 0; index < 2; ++index) {
        const Receiver& receiver = receivers[index];
        const Station* station = station_on(tokens.integer(receiver.frequency));
        std::optional<Reading> reading;
        if (powered && station != nullptr) {
            reading = receive(*station, aircraft, tokens.number(receiver.course));
        }
        if (!reading) {
            tokens.set(receiver.signal, 0.0);
            tokens.set(receiver.deviation, 0.0);
            tokens.set_integer(receiver.to_from, 0);
            tokens.set(receiver.distance, -1.0);
            tokens.set(receiver.speed, -1.0);
            if (index == 1) {
                tokens.set(token::nav2_relative_bearing, 0.0);
            }
            continue;
        }
        tokens.set(receiver.signal, reading->signal);
        tokens.set(receiver.deviation,
                   receiver.deviation_sign *
                       std::clamp(reading->deviation * deviation_unit, -127.0, 127.0));
        tokens.set_integer(receiver.to_from, reading->to_from);
        tokens.set(receiver.distance, reading->distance);
        tokens.set(receiver.speed, std::abs(reading->distance_rate));
        if (reading->distance_rate < -1.0) {
            minutes[index] = reading->distance / -reading->distance_rate * 60.0;
        }
        if (index == 1) {
            double relative =
                std::fmod(reading->radial + 180.0 - tokens.number(token::heading), 360.0);
            tokens.set(token::nav2_relative_bearing, relative < 0 ? relative + 360.0 : relative);
        }
    }
    tokens.set(token::dme_time, minutes[systems_.dme_receiver - 1]);
}

} // namespace kav::bench
