#include "bench/sim/engine.h"

#include "bench/sim/atmosphere.h"

#include <algorithm>
#include <cmath>

namespace kav::bench {
namespace {

// The engine.
constexpr double idle_cut_off = 0.1; // mixture below which the engine starves
constexpr double best_power_mixture = 0.8;
constexpr double friction_manifold = 7.5;       // inches of mercury the engine needs to turn itself
constexpr double propeller_constant = 325000.0; // rpm squared per inch of mercury, at sea level
constexpr double idle_rpm = 600.0;
constexpr double rated_manifold_rpm =
    (29.62 - friction_manifold) * 2684.0; // full throttle, sea level
constexpr double one_magneto = 0.94;      // the power left on one magneto: about 75 rpm at cruise
constexpr double run_down_rate = 800.0;   // rpm a second a stopped engine loses
constexpr double fuel_flow_constant = 6.8e-4; // litres an hour per inch, rpm and mixture
// The gauges' lags, seconds: running, and stopped.
constexpr double rpm_lag = 1.0;
constexpr double manifold_lag = 0.5;
constexpr double pressure_lag = 1.0;
constexpr double egt_lag = 15.0, egt_cooling_lag = 60.0;
constexpr double cht_lag = 120.0, cht_cooling_lag = 300.0;
constexpr double oil_lag = 300.0, oil_cooling_lag = 900.0;
// Pressures, pounds per square inch.
constexpr double cruise_rpm = 2400.0;
constexpr double cruise_oil_pressure = 60.0, most_oil_pressure = 80.0;
constexpr double engine_pump_pressure = 28.0; // at cruise rpm
constexpr double electric_pump_pressure = 24.0;
// The electrical system.
constexpr double generator_volts = 28.0, battery_volts = 24.0;
constexpr double generator_online_rpm = 1000.0;
constexpr double charging_current = 2.0; // amperes into the battery with the generator on
constexpr double ignition_current = 2.0; // amperes the engine's own systems draw
// The tokens' units.
constexpr double manifold_unit = 45.0;     // a token's value per inch of mercury
constexpr double square_foot = 144.0;      // square inches: pounds per square foot per psi
constexpr double rankine_freezing = 492.0; // the dials' freezing point, degrees Rankine
constexpr double full_tank_litres = 75.0;
constexpr double full_tank_value = 8388608.0;

double fahrenheit(double celsius) {
    return celsius * 9.0 / 5.0 + 32.0;
}
double rankine(double celsius) {
    return celsius * 9.0 / 5.0 + rankine_freezing;
}
double celsius_from_rankine(double value) {
    return (value - rankine_freezing) * 5.0 / 9.0;
}

// `value` after `seconds` of a first-order lag of `lag` seconds toward `target`.
double lagged(double value, double target, double lag, double seconds) {
    return target + (value - target) * std::exp(-seconds / lag);
}

// The mixture's share of best power: leaner or richer than best power gives less.
double mixture_factor(double mixture) {
    const double off_best = mixture - best_power_mixture;
    return 1.0 - 1.5 * off_best * off_best;
}

// The exhaust is hottest a little lean of best power.
double mixture_heat(double mixture) {
    const double off_peak = mixture - 0.7;
    return 1.0 - 1.5 * off_peak * off_peak;
}

} // namespace

void Engine::take_up(const TokenStore& tokens) {
    rpm_.take_up(tokens, state_.rpm);
    if (std::optional<double> set = manifold_.set_since(tokens)) {
        state_.manifold = *set / manifold_unit;
    }
    egt_.take_up(tokens, state_.egt);
    if (std::optional<double> set = cht_.set_since(tokens)) {
        state_.cht = celsius_from_rankine(*set);
    }
    if (std::optional<double> set = oil_temperature_.set_since(tokens)) {
        state_.oil_temperature = celsius_from_rankine(*set);
    }
    if (std::optional<double> set = oil_pressure_.set_since(tokens)) {
        state_.oil_pressure = *set / square_foot;
    }
    if (std::optional<double> set = fuel_pressure_.set_since(tokens)) {
        state_.fuel_pressure = *set / square_foot;
    }
    if (std::optional<double> set = fuel_left_.set_since(tokens)) {
        state_.fuel_left = *set * full_tank_litres / full_tank_value;
    }
    if (std::optional<double> set = fuel_right_.set_since(tokens)) {
        state_.fuel_right = *set * full_tank_litres / full_tank_value;
    }
    if (!started_) {
        running_ = state_.rpm > 0;
        started_ = true;
    }
}

void Engine::start(const EngineInputs& inputs, const TokenStore& tokens) {
    take_up(tokens);
    if (inputs.magnetos != 0 && inputs.bus_powered && inputs.mixture >= idle_cut_off &&
        state_.fuel_left + state_.fuel_right > 0) {
        running_ = true;
    }
}

void Engine::step(const EngineInputs& inputs, double seconds, TokenStore& tokens) {
    take_up(tokens);
    const double ambient = pressure_at(inputs.altitude) / inches_of_mercury;
    const double outside = temperature_at(inputs.altitude);
    const double fuel = state_.fuel_left + state_.fuel_right;
    if (inputs.magnetos == 0 || inputs.mixture < idle_cut_off || fuel <= 0) {
        running_ = false;
    }

    double manifold_target = ambient;
    double fuel_flow = 0;
    power_ = 0;
    if (running_) {
        const double throttle = std::clamp(inputs.throttle, 0.0, 1.0);
        const double mixture = std::min(inputs.mixture, 1.0);
        manifold_target = ambient * (0.32 + 0.66 * throttle);
        const double factor = mixture_factor(mixture) * (inputs.magnetos == 3 ? 1.0 : one_magneto);
        const double drive = std::max(0.0, manifold_target - friction_manifold) * factor;
        const double rpm_target = std::max(
            idle_rpm, std::sqrt(propeller_constant * drive / density_ratio(inputs.altitude)));
        state_.rpm = lagged(state_.rpm, rpm_target, rpm_lag, seconds);
        power_ = drive * state_.rpm / rated_manifold_rpm;
        fuel_flow = fuel_flow_constant * manifold_target * state_.rpm * mixture;
    } else {
        state_.rpm = std::max(0.0, state_.rpm - run_down_rate * seconds);
    }
    state_.manifold = lagged(state_.manifold, manifold_target, manifold_lag, seconds);

    // Temperatures: toward what the power heats them to while running, toward
    // the outside air once stopped, and more slowly.
    const double heat = std::sqrt(power_);
    const double mixture = std::clamp(inputs.mixture, 0.0, 1.0);
    state_.egt = lagged(
        state_.egt, running_ ? 600.0 + 1100.0 * heat * mixture_heat(mixture) : fahrenheit(outside),
        running_ ? egt_lag : egt_cooling_lag, seconds);
    state_.cht = lagged(state_.cht,
                        outside + (running_ ? 40.0 + 220.0 * power_ * (1.2 - 0.3 * mixture) : 0.0),
                        running_ ? cht_lag : cht_cooling_lag, seconds);
    state_.oil_temperature =
        lagged(state_.oil_temperature, outside + (running_ ? 35.0 + 70.0 * power_ : 0.0),
               running_ ? oil_lag : oil_cooling_lag, seconds);

    // Pressures follow the engine's speed, the electric pump's the bus.
    const double turning = std::sqrt(state_.rpm / cruise_rpm);
    state_.oil_pressure =
        lagged(state_.oil_pressure, std::min(most_oil_pressure, cruise_oil_pressure * turning),
               pressure_lag, seconds);
    const double pumped =
        fuel <= 0
            ? 0.0
            : std::max(engine_pump_pressure * std::min(turning, 1.0),
                       inputs.electric_pump && inputs.bus_powered ? electric_pump_pressure : 0.0);
    state_.fuel_pressure = lagged(state_.fuel_pressure, pumped, pressure_lag, seconds);

    // Both tanks feed; a dry one leaves the other to.
    double burnt = fuel_flow * seconds / 3600.0;
    const double from_left = state_.fuel_right <= 0 ? burnt : std::min(burnt / 2, state_.fuel_left);
    state_.fuel_left = std::max(0.0, state_.fuel_left - from_left);
    state_.fuel_right = std::max(0.0, state_.fuel_right - (burnt - from_left));

    charging_ = inputs.bus_powered && inputs.generator && state_.rpm >= generator_online_rpm;
    const double load = inputs.bus_powered ? inputs.electrical_load + ignition_current : 0.0;
    tokens.set(token::bus_voltage, !inputs.bus_powered ? 0.0
                                   : charging_         ? generator_volts
                                                       : battery_volts);
    tokens.set(token::battery_current, !inputs.bus_powered ? 0.0
                                       : charging_         ? charging_current
                                                           : -load);
    tokens.set(token::outside_air_temperature, outside);
    tokens.set(token::fuel_flow, fuel_flow);
    rpm_.write(tokens, state_.rpm);
    manifold_.write(tokens, state_.manifold * manifold_unit);
    egt_.write(tokens, state_.egt);
    cht_.write(tokens, rankine(state_.cht));
    oil_temperature_.write(tokens, rankine(state_.oil_temperature));
    oil_pressure_.write(tokens, state_.oil_pressure * square_foot);
    fuel_pressure_.write(tokens, state_.fuel_pressure * square_foot);
    fuel_left_.write(tokens, state_.fuel_left * full_tank_value / full_tank_litres);
    fuel_right_.write(tokens, state_.fuel_right * full_tank_value / full_tank_litres);
}

} // namespace kav::bench
