#include "bench/sim/flight.h"

#include "bench/host/token_dictionary.h"
#include "bench/sim/atmosphere.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kav::bench {
namespace {

constexpr double standard_rate = 3.0;        // degrees per second, the steepest turn flown
constexpr double roll_rate = 10.0;           // degrees of bank per second
constexpr double acceleration = 2.0;         // knots per second
constexpr double vertical_accel = 3.0;       // feet per second per second
constexpr double default_climb = 500.0;      // feet per minute
constexpr double turn_rate_unit = 225.0;     // the turn needle's value per degree a second
constexpr double gravity = 9.80665;          // metres per second per second
constexpr double gravity_feet = 32.174;      // feet per second per second
constexpr double metres_per_knot = 0.514444; // per second
constexpr double feet_per_knot = 1.68781;    // per second
constexpr double g_unit = 624.0;             // the acceleration tokens' value of 1 g
constexpr double full_ball_slip = 15.0;      // degrees of sideslip that put the ball at its end
constexpr double steepest_bank = 30.0;       // degrees, what the autopilot banks at most
constexpr double heading_gain = 0.5;         // degrees a second of turn per degree to go
constexpr double altitude_gain = 0.15;       // feet a second of climb per foot to go
constexpr double overhead = 0.5;             // nautical miles from a station flown to
// The power level flight needs, a fraction of the rated power: a V cubed
// (parasite) and a 1/V (induced) part, least at 60 knots, 0.6 at 110.
constexpr double parasite_power = 3.562e-7;                         // per knot cubed
constexpr double induced_power = 3.0 * 12960000.0 * parasite_power; // knots
constexpr double climb_per_power = 1400.0 / 60.0; // feet a second per unit of excess power

constexpr double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}
constexpr double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

// `value` moved toward `target` by at most `step`.
double approach(double value, double target, double step) {
    return value + std::clamp(target - value, -step, step);
}

// Angle of attack in degrees: about 4 at 65 knots in level flight, falling
// with the square of the speed and rising with the load.
double angle_of_attack(double indicated, double load) {
    if (indicated < 20.0) {
        return 0.0;
    }
    return std::clamp(4.0 * (65.0 / indicated) * (65.0 / indicated) * load, -15.0, 15.0);
}

// True airspeed in knots from indicated, in the standard atmosphere.
double true_airspeed(double indicated, double altitude) {
    return indicated / std::sqrt(density_ratio(std::clamp(altitude, -2000.0, 65000.0)));
}

} // namespace

double climb_limit(double airspeed, double power) {
    const double speed = std::max(airspeed, 30.0);
    const double needed = parasite_power * speed * speed * speed + induced_power / speed;
    return (power - needed) * climb_per_power;
}

void Flight::take_up(const TokenStore& tokens) {
    airspeed_.take_up(tokens, aircraft_.airspeed);
    if (std::optional<double> set = latitude_.set_since(tokens)) {
        aircraft_.position.latitude = std::clamp(latitude_from_token(*set), -90.0, 90.0);
    }
    if (std::optional<double> set = longitude_.set_since(tokens)) {
        aircraft_.position.longitude = signed_degrees(longitude_from_token(*set));
    }
    if (std::optional<double> set = indicated_altitude_.set_since(tokens)) {
        aircraft_.altitude = altitude_indicated(*set, tokens.number(token::barometric_setting));
    }
    true_altitude_.take_up(tokens, aircraft_.altitude);
    if (std::optional<double> set = bank_.set_since(tokens)) {
        aircraft_.bank = -*set;
    }
    heading_.take_up(tokens, aircraft_.heading);
    vertical_speed_.take_up(tokens, aircraft_.vertical_speed);
}

AircraftFix Flight::step(TokenStore& tokens, double seconds, double power) {
    take_up(tokens);
    Aircraft& a = aircraft_;
    const double setting = tokens.number(token::barometric_setting);
    const double vertical_speed_before = a.vertical_speed;

    if (pending_) {
        targets_ = Targets{
            .heading = pending_->order.heading.value_or(a.heading),
            .to = pending_->to,
            .airspeed = pending_->order.airspeed.value_or(a.airspeed),
            .altitude = pending_->order.altitude.value_or(indicated_altitude(a.altitude, setting)),
            .climb = pending_->order.vertical_speed.value_or(default_climb) / 60.0,
            .slip = pending_->order.slip,
        };
        pending_.reset();
    }
    const double slip = targets_ ? targets_->slip : 0.0;
    if (targets_) {
        if (targets_->to) {
            const Geodesic to_station = geodesic(a.position, *targets_->to);
            targets_->heading = to_station.initial_track;
            if (to_station.distance < overhead) {
                targets_->to.reset(); // overhead: on along the track it came in on
            }
        }
        a.airspeed = approach(a.airspeed, targets_->airspeed, acceleration * seconds);
        const double speed = true_airspeed(a.airspeed, a.altitude) * metres_per_knot;
        const double wanted_rate =
            std::clamp(signed_degrees(targets_->heading - a.heading) * heading_gain, -standard_rate,
                       standard_rate);
        const double wanted_bank =
            std::clamp(degrees(std::atan(radians(wanted_rate) * speed / gravity)), -steepest_bank,
                       steepest_bank);
        a.bank = approach(a.bank, wanted_bank, roll_rate * seconds);
        const double to_go = targets_->altitude - indicated_altitude(a.altitude, setting);
        const double wanted_climb =
            std::clamp(to_go * altitude_gain, -targets_->climb, targets_->climb);
        a.vertical_speed = approach(a.vertical_speed, wanted_climb, vertical_accel * seconds);
    }
    // Without the power for it, no climb holds: the aircraft keeps its speed
    // and comes down at the rate the shortfall gives.
    a.vertical_speed = std::min(a.vertical_speed, climb_limit(a.airspeed, power));

    const double speed = true_airspeed(a.airspeed, a.altitude);
    const double bank = std::clamp(a.bank, -80.0, 80.0);
    const double rate =
        speed > 1.0 ? degrees(gravity * std::tan(radians(bank)) / (speed * metres_per_knot)) : 0.0;
    a.heading = wrap_degrees(a.heading + rate * seconds);
    const double track = wrap_degrees(a.heading + slip);
    const Travelled travelled = travel(a.position, track, speed * seconds / 3600.0);
    // Along the geodesic the track turns (over a pole by half a turn): the
    // heading turns with it.
    a.heading = wrap_degrees(a.heading + signed_degrees(travelled.track - track));
    a.position = travelled.position;
    a.altitude += a.vertical_speed * seconds;
    const double climb_change =
        seconds > 0 ? (a.vertical_speed - vertical_speed_before) / seconds : 0;
    const double load = 1.0 / std::cos(radians(bank)) + climb_change / gravity_feet;
    const double path = degrees(std::atan2(a.vertical_speed, std::max(speed, 1.0) * feet_per_knot));

    airspeed_.write(tokens, a.airspeed);
    indicated_altitude_.write(tokens, indicated_altitude(a.altitude, setting));
    true_altitude_.write(tokens, a.altitude);
    heading_.write(tokens, a.heading);
    bank_.write(tokens, -a.bank);
    vertical_speed_.write(tokens, a.vertical_speed);
    latitude_.write(tokens, latitude_to_token(a.position.latitude));
    longitude_.write(tokens, longitude_to_token(a.position.longitude));
    tokens.set(token::turn_rate, rate * turn_rate_unit);
    tokens.set(token::turn_ball, std::clamp(127.0 * slip / full_ball_slip, -127.0, 127.0));
    tokens.set(token::acceleration, load * g_unit);
    tokens.set(token::pitch, path + angle_of_attack(a.airspeed, load));
    return {.position = a.position,
            .altitude = a.altitude,
            .track = wrap_degrees(a.heading + slip),
            .ground_speed = speed,
            .vertical_speed = a.vertical_speed};
}

} // namespace kav::bench
