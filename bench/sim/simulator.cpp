/*
 * Advances the simulated aircraft and its systems by one update, working through the shared
 * TokenStore. Key events go through the effects table first and change either tokens or systems_,
 * which holds the switch positions that have no token. Then the engine, flaps, flight and
 * receivers run in a fixed order, because later stages use what earlier ones produced: the engine
 * needs the electrical load, the flight needs the engine's power, and the receivers need the
 * aircraft's new position. Values set by hand are taken up before the stage that would overwrite
 * them.
 */
#include "bench/sim/simulator.h"

#include "bench/host/error.h"
#include "bench/host/event_dictionary.h"
#include "bench/sim/navigation.h"
#include "bench/sim/token_numbers.h"
#include "bench/sim/tuning.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kav::bench {
namespace {

// The flap tokens' value at full extension. The two intermediate handle events use thirds of it,
// about 5461.3 and 10922.7.
constexpr double flap_full = 16384.0;
constexpr double flap_rate = flap_full / 10.0;  // a second: ten seconds from up to full
// Five degrees off course gives 63.5. Past 10 degrees the clamp in read_receivers holds the value
// at 127.
constexpr double deviation_unit = 12.7;         // token value per degree: 127 at 10 degrees
// About 181.4 per degree, so 0.35 degrees off the glide path gives 63.5.
constexpr double glideslope_unit = 127.0 / 0.7; // token value per degree: full scale at 0.7

using Apply = void (*)(Systems&, TokenStore&, uint32_t value);

// Apply is a plain function pointer, so an effect can't capture anything: what it changes must
// come in through Systems or TokenStore. That also lets the table be constexpr and be checked
// against the dictionary at compile time.
struct Effect {
    uint32_t id;
    Apply apply;
};

// The three-argument call inside reaches the BCD arithmetic of tuning.cpp by argument-dependent
// lookup on Band, since this function's own name hides the outer one from ordinary lookup.
void step_megahertz(TokenStore& tokens, uint32_t token, const Band& band, int direction) {
    tokens.set_integer(token, step_megahertz(band, tokens.integer(token), direction));
}

// Moves only the kHz part: stepping past the last channel wraps within the same MHz and does not
// carry.
void step_channel(TokenStore& tokens, uint32_t token, const Band& band, int direction) {
    tokens.set_integer(token, step_channel(band, tokens.integer(token), direction));
}

// The active value is held aside first, because the next line overwrites it.
void swap(TokenStore& tokens, uint32_t active, uint32_t standby) {
    uint32_t was_active = tokens.integer(active);
    tokens.set_integer(active, tokens.integer(standby));
    tokens.set_integer(standby, was_active);
}

// The result is a whole number of degrees from 0 to 359, whatever fraction or turn count the token
// held.
void step_degrees(TokenStore& tokens, uint32_t token, int direction) {
    tokens.set(token, step_whole_degrees(tokens.number(token), direction));
}

// Digits count from the right, so digit 0 is the last one of the code and digit 3 the first.
void step_code(TokenStore& tokens, int digit, int direction) {
    tokens.set_integer(token::transponder_code,
                       step_code_digit(tokens.integer(token::transponder_code), digit, direction));
}

// Drops any fraction before stepping and stops at the ends of the range instead of wrapping.
void step_setting(TokenStore& tokens, int direction) {
    tokens.set(token::barometric_setting,
               step_millibars(tokens.number(token::barometric_setting), direction));
}

// The token is 1 only while both the avionics switch and the battery are on. Call this after
// changing either from an event; otherwise adopt_bus finds the token disagreeing with the switches
// at the next update and takes the stale value for one set by hand.
void power_bus(Systems& systems, TokenStore& tokens) {
    tokens.set(token::avionics_master, systems.avionics_switch && systems.battery ? 1.0 : 0.0);
}

// Two audio switches share one token, so both are kept in Systems and combined here. With channels
// 0 and 1 both on, turning 0 off leaves the token at 1 until 1 goes off too. The channel must be 0
// or 1, as it indexes the array.
void set_dme_audio(Systems& systems, TokenStore& tokens, int channel, bool on) {
    systems.dme_audio[channel] = on;
    tokens.set(token::dme_audio, systems.dme_audio[0] || systems.dme_audio[1] ? 1.0 : 0.0);
}

// Sets the handle only; move_flaps then brings the position after it over the following updates.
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
    {0x101E7, [](Systems& s, TokenStore&, uint32_t) { s.magnetos = 0; }},
    {0x101E8, [](Systems& s, TokenStore&, uint32_t) { s.magnetos = 1; }},
    {0x101E9, [](Systems& s, TokenStore&, uint32_t) { s.magnetos = 2; }},
    {0x101EA, [](Systems& s, TokenStore&, uint32_t) { s.magnetos = 3; }},
    {0x101EB, [](Systems& s, TokenStore&, uint32_t) { s.starting = true; }},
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
        // Both records restart from the present acceleration, so record_acceleration widens them
        // again from there. Events run before the flight step, so this is the value the update
        // began with.
        t.set(token::recorded_maximum_g, t.number(token::acceleration));
        t.set(token::recorded_minimum_g, t.number(token::acceleration)); }},
};
// clang-format on
static_assert(std::ranges::equal(effects, event_dictionary(), {}, &Effect::id, &EventInfo::id),
              "one effect for each event of the dictionary, in its order");

// Moves a token toward `target` by at most `rate` times `seconds`.
void settle(TokenStore& tokens, uint32_t token, double target, double rate, double seconds) {
    // The step is limited in both directions, and the last one covers just the remaining distance,
    // so the value doesn't overshoot. Flaps going from 0 to 16384 move 163.84 in a tenth of a
    // second. The rate times the seconds must not be negative, or the clamp's bounds would be
    // reversed.
    double value = tokens.number(token);
    tokens.set(token, value + std::clamp(target - value, -rate * seconds, rate * seconds));
}

// The flap motor runs on the bus; the flaps stay where they are without it.
// Returns whether they move.
bool move_flaps(TokenStore& tokens, double seconds, bool powered) {
    const double handle = tokens.number(token::flap_handle);
    // Decided before settle moves the position, so the update in which the flaps arrive still
    // counts as moving and still draws the motor's current.
    const bool moving = powered && tokens.number(token::flap_position) != handle;
    // A rate of zero makes the clamp return zero, which holds the flaps where they stopped.
    settle(tokens, token::flap_position, handle, powered ? flap_rate : 0.0, seconds);
    return moving;
}

// The current the bus's loads draw, amperes.
double electrical_load(const TokenStore& tokens, bool flaps_moving) {
    // Pairs a token with the current it draws while its value is above zero.
    struct Load {
        uint32_t token;
        double amperes;
    };
    // With these seven loads on, the sum is 31 amperes, or 41 while the flaps move.
    static constexpr Load loads[] = {
        {token::avionics_master, 5.0}, {token::nav_lights, 2.0},        {token::strobe_light, 3.0},
        {token::landing_light, 8.0},   {token::instrument_lights, 1.0}, {token::pitot_heat, 10.0},
        {token::fuel_pump, 2.0},
    };
    // The motor has no token that says it is running, so the caller passes in what move_flaps
    // returned.
    double amperes = flaps_moving ? 10.0 : 0.0;
    for (const Load& load : loads) {
        // A load is either fully on or off: a token at 0.5 draws as much as one at 1.
        amperes += tokens.number(load.token) > 0 ? load.amperes : 0.0;
    }
    return amperes;
}

// The records can only widen here; event 0x10414 is what narrows them again. It runs after the
// flight step.
void record_acceleration(TokenStore& tokens) {
    double now = tokens.number(token::acceleration);
    tokens.set(token::recorded_maximum_g, std::max(tokens.number(token::recorded_maximum_g), now));
    tokens.set(token::recorded_minimum_g, std::min(tokens.number(token::recorded_minimum_g), now));
}

// A hand-set avionics master is taken as the switch's position, and as the
// battery's when it reads on.
void adopt_bus(Systems& systems, const TokenStore& tokens) {
    // Compares the token with what power_bus would have written; a difference means the value was
    // set from outside the event effects. Only exactly 1 counts as on, as in read_receivers.
    bool on = tokens.number(token::avionics_master) == 1.0;
    if (on != (systems.avionics_switch && systems.battery)) {
        // Setting the master to 1 with the battery off turns both switches on, since the bus needs
        // both. Setting it to 0 turns off the avionics switch alone and leaves the battery as it
        // was.
        systems.avionics_switch = on;
        systems.battery = systems.battery || on;
    }
}

} // namespace

// A token that a stage starts to overwrite on every update belongs in this list, because
// recomputes in simulator.h relies on it. The recorded g extremes stay out: they are written every
// update too, but from their own previous value, so a value set by hand carries on. The avionics
// master stays out because adopt_bus takes a hand-set value as the switch position.
bool Simulator::derives(uint32_t token) {
    static constexpr uint32_t derived[] = {
        token::dme1_distance,
        token::dme1_speed,
        token::dme2_distance,
        token::dme2_speed,
        token::nav1_course_deviation,
        token::nav1_glideslope_deviation,
        token::nav1_to_from,
        token::nav1_glideslope_received,
        token::nav1_signal,
        token::nav2_course_deviation,
        token::nav2_to_from,
        token::nav2_localizer,
        token::nav2_signal,
        token::nav2_relative_bearing,
        token::turn_ball,
        token::turn_rate,
        token::pitch,
        token::flap_position,
        token::outside_air_temperature,
        token::acceleration,
        token::marker_beacon,
        token::dme_time,
        token::manifold_pressure,
        token::cylinder_head_temperature,
        token::oil_temperature,
        token::oil_pressure,
        token::fuel_flow,
        token::fuel_pressure,
        token::exhaust_gas_temperature,
        token::engine_rpm,
        token::bus_voltage,
        token::battery_current,
        token::nav2_glideslope_deviation,
    };
    return std::ranges::find(derived, token) != std::end(derived);
}

// The ids come out in the table's order, which the static_assert ties to the event dictionary. The
// list includes 0x100B3, whose effect does nothing.
std::vector<uint32_t> Simulator::known_events() {
    std::vector<uint32_t> ids;
    for (const Effect& effect : effects) {
        ids.push_back(effect.id);
    }
    return ids;
}

// Resolves the station's name to a position before handing the order to the flight. An order
// without a station passes an empty position on.
void Simulator::fly(const FlyOrder& order) {
    std::optional<GeoPoint> to;
    if (order.to) {
        const Station* station = find_station(*order.to);
        if (station == nullptr) {
            // Throwing before flight_.order is reached leaves the flight's current orders as they
            // were.
            throw BenchError("\"" + *order.to +
                             "\" is no station's frequency nor identifier (kavbench stations "
                             "lists them)");
        }
        to = station->position;
    }
    flight_.order(order, to);
}

// The starting values come from a default-constructed Systems, so they are stated once, in
// simulator.h. The fields are copied singly because avionics_switch, dme_audio and starting are
// meant to be left alone here.
void Simulator::module_loaded(TokenStore& tokens) {
    const Systems fresh;
    systems_.battery = fresh.battery;
    systems_.generator = fresh.generator;
    systems_.magnetos = fresh.magnetos;
    systems_.dme_receiver = fresh.dme_receiver;
    systems_.transmitter = fresh.transmitter;
    systems_.gps_navigation = fresh.gps_navigation;
    // Must follow the battery's reset, which it reads. With the avionics switch off, the master
    // stays 0 even though the battery is on again.
    power_bus(systems_, tokens);
    // The switch panel's kept toggles and its pitot heat lever start off.
    for (uint32_t token :
         {token::instrument_lights, token::nav_lights, token::landing_light, token::fuel_pump}) {
        tokens.set(token, 0.0);
    }
    tokens.set_integer(token::pitot_heat, 0);
}

// An event without an entry in the table changes nothing and goes into the unhandled log.
void Simulator::apply(const SentEvent& event, TokenStore& tokens) {
    auto found = std::ranges::find(effects, event.id, &Effect::id);
    if (found == std::end(effects)) {
        unhandled_.add(event);
        return;
    }
    found->apply(systems_, tokens, event.value);
}

// Searches the same table as apply, so it is true exactly for the events that apply would not log
// as unhandled.
bool Simulator::knows(uint32_t event_id) const {
    return std::ranges::find(effects, event_id, &Effect::id) != std::end(effects);
}

// The Frozen object has to be a named local: it lives until advance has returned, whereas an
// unnamed temporary would be gone before the model ran.
void Simulator::step(std::span<const SentEvent> events, double seconds, TokenStore& tokens) {
    // The model runs whole, reading the given tokens as they are given.
    const TokenStore::Frozen given(tokens, given_);
    advance(events, seconds, tokens);
}

// Hand-set values are adopted before the events, so that events act on top of them. If the master
// is set to 1 by hand and 0x102C1 arrives in the same update, the battery is first adopted as on
// and then switched off. The other way round, power_bus would overwrite the hand-set value before
// it was seen.
void Simulator::advance(std::span<const SentEvent> events, double seconds, TokenStore& tokens) {
    adopt_bus(systems_, tokens);
    // The fraction is dropped and numbers above 3 are limited to 3: 2.9 selects 2 and 7 selects 3.
    if (std::optional<double> key = ignition_key_.set_since(tokens)) {
        systems_.magnetos = std::clamp(static_cast<uint32_t>(truncate_to_int32(*key)), 0u, 3u);
    }
    // The whole batch takes effect in the order sent, before any time passes, so two presses of a
    // toggle cancel out and the later of two settings wins.
    for (const SentEvent& event : events) {
        apply(event, tokens);
    }
    // Read after the events, so switching the battery off stops the flap motor in this same
    // update. It is the battery alone; the receivers look at the avionics master instead.
    const bool powered = systems_.battery;
    // Comes before the altitude is read, so that the engine works with the aircraft as the flight
    // has just taken it up.
    flight_.take_up(tokens);
    const double altitude = flight_.aircraft().altitude;
    // The load is still 0 here, because it depends on whether the flaps move; it is filled in
    // below, before engine_.step.
    EngineInputs inputs{.throttle = tokens.number(token::throttle),
                        .mixture = tokens.number(token::mixture),
                        .magnetos = systems_.magnetos,
                        .bus_powered = powered,
                        .generator = systems_.generator,
                        .electric_pump = tokens.number(token::fuel_pump) > 0,
                        .altitude = altitude,
                        .electrical_load = 0};
    // Reading the flag also clears it, so one press starts the engine once, and several presses in
    // one batch count as one.
    if (std::exchange(systems_.starting, false)) {
        engine_.start(inputs, tokens);
    }
    // move_flaps is evaluated first, as an argument: it advances the flaps and reports whether
    // their motor adds its 10 amperes.
    inputs.electrical_load = electrical_load(tokens, move_flaps(tokens, seconds, powered));
    engine_.step(inputs, seconds, tokens);
    // Written after the events, so the key's token shows the magneto position they left.
    ignition_key_.write(tokens, systems_.magnetos);
    // Follows the engine step, whose power drives the flight. The fix it returns is what the
    // receivers below read from.
    AircraftFix aircraft = flight_.step(tokens, seconds, engine_.power());
    record_acceleration(tokens);
    read_receivers(tokens, aircraft);
}

// Writes the output tokens even without a reading, using resting values, so nothing from an
// earlier station lingers. It changes no simulator state, only tokens.
void Simulator::read_receivers(TokenStore& tokens, const AircraftFix& aircraft) const {
    // The integer members are token numbers, not readings. The table below fills them by position,
    // so reordering them here would silently send readings to the wrong tokens.
    struct Receiver {
        uint32_t frequency, course, signal, deviation, to_from, distance, speed, glideslope;
        double deviation_sign; // NAV 1's deviation is read mirrored by the HSI
    };
    static constexpr Receiver receivers[2] = {
        {token::nav1_active_frequency, token::nav1_course, token::nav1_signal,
         token::nav1_course_deviation, token::nav1_to_from, token::dme1_distance, token::dme1_speed,
         token::nav1_glideslope_deviation, -1.0},
        {token::nav2_active_frequency, token::nav2_course, token::nav2_signal,
         token::nav2_course_deviation, token::nav2_to_from, token::dme2_distance, token::dme2_speed,
         token::nav2_glideslope_deviation, +1.0},
    };
    const bool powered = tokens.number(token::avionics_master) == 1.0;
    // A time of -1 stands for none, and stays unless the receiver is closing on its station.
    double minutes[2] = {-1.0, -1.0};
    for (std::size_t index = 0; index < 2; ++index) {
        const Receiver& receiver = receivers[index];
        const Station* station = station_on(tokens.integer(receiver.frequency));
        std::optional<Reading> reading;
        // The reading stays empty when the bus is off, when no station has the frequency, or when
        // receive finds the station out of range.
        if (powered && station != nullptr) {
            reading = receive(*station, aircraft, tokens.number(receiver.course));
        }
        const Reading none{.signal = 0,
                           .radial = 0,
                           .bearing = 0,
                           .deviation = 0,
                           .to_from = 0,
                           .localizer = false,
                           .distance = std::nullopt,
                           .distance_rate = 0,
                           .glideslope = std::nullopt};
        // Both choices are objects that live for the whole pass of the loop, so the reference is
        // valid throughout it.
        const Reading& read = reading ? *reading : none;
        tokens.set(receiver.signal, read.signal);
        // Limited first, then signed: 3 degrees gives +38.1 on NAV 2 and -38.1 on NAV 1.
        tokens.set(receiver.deviation,
                   receiver.deviation_sign *
                       std::clamp(read.deviation * deviation_unit, -127.0, 127.0));
        tokens.set_integer(receiver.to_from, read.to_from);
        tokens.set(receiver.distance, read.distance.value_or(-1.0));
        // The token loses the sign, so the time below is worked out from the signed rate in the
        // reading.
        tokens.set(receiver.speed, read.distance ? std::abs(read.distance_rate) : -1.0);
        // No glideslope gives 0, the same as being exactly on the path; for NAV 1 the received
        // flag below tells the two apart.
        tokens.set(receiver.glideslope,
                   std::clamp(read.glideslope.value_or(0.0) * glideslope_unit, -127.0, 127.0));
        // Requires closing at more than one knot, which rules out negative times and division by a
        // rate near zero. At 30 miles and -120 knots the time is 15 minutes.
        if (read.distance && read.distance_rate < -1.0) {
            minutes[index] = *read.distance / -read.distance_rate * 60.0;
        }
        // The receivers differ in these tokens: NAV 1 has the glideslope flag, NAV 2 the localizer
        // flag and the bearing pointer. On radial 90 with a heading of 30, the pointer's angle is
        // 240 before wrapping.
        if (index == 0) {
            tokens.set(token::nav1_glideslope_received, read.glideslope ? 1.0 : 0.0);
        } else {
            tokens.set(token::nav2_localizer, read.localizer ? 1.0 : 0.0);
            // A VOR's bearing pointer shows the radial's reciprocal.
            tokens.set(token::nav2_relative_bearing,
                       reading ? wrap_degrees(read.radial + 180.0 - tokens.number(token::heading))
                               : 0.0);
        }
    }
    // The selector holds 1 or 2, hence the subtraction; another value would index outside the
    // array.
    tokens.set(token::dme_time, minutes[systems_.dme_receiver - 1]);
    // Markers need the avionics bus but no tuning, so they are read once, outside the receivers'
    // loop.
    const std::optional<MarkerKind> marker = powered ? marker_over(aircraft) : std::nullopt;
    // The enumerators start at 1, which leaves 0 to mean no beacon.
    tokens.set(token::marker_beacon, marker ? static_cast<double>(*marker) : 0.0);
}

} // namespace kav::bench
