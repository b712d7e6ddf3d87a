#include "bench/sim/flight.h"

#include "bench/host/token_dictionary.h"
#include "bench/sim/token_numbers.h"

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

constexpr double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}
constexpr double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

double wrap_degrees(double angle) {
    double wrapped = std::fmod(angle, 360.0);
    return wrapped < 0 ? wrapped + 360.0 : wrapped;
}

double signed_degrees(double angle) {
    return wrap_degrees(angle + 180.0) - 180.0;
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
    double height = std::clamp(altitude, -2000.0, 36000.0);
    double density_ratio = std::pow(1.0 - 6.8756e-6 * height, 4.2559);
    return indicated / std::sqrt(density_ratio);
}

} // namespace

AircraftFix Flight::step(TokenStore& tokens, double seconds) {
    double airspeed = tokens.number(token::airspeed);
    double altitude = tokens.number(token::altitude);
    double heading = tokens.number(token::heading);
    double bank_right = -tokens.number(token::bank);
    double vertical_speed = tokens.number(token::vertical_speed);
    const double vertical_speed_before = vertical_speed;

    if (pending_) {
        targets_ = Targets{
            .heading = pending_->heading.value_or(heading),
            .airspeed = pending_->airspeed.value_or(airspeed),
            .altitude = pending_->altitude.value_or(altitude),
            .climb = pending_->vertical_speed.value_or(default_climb) / 60.0,
            .slip = pending_->slip,
        };
        pending_.reset();
    }
    const double slip = targets_ ? targets_->slip : 0.0;
    if (targets_) {
        airspeed = approach(airspeed, targets_->airspeed, acceleration * seconds);
        double speed = true_airspeed(airspeed, altitude) * metres_per_knot;
        double wanted_rate = std::clamp(signed_degrees(targets_->heading - heading) * heading_gain,
                                        -standard_rate, standard_rate);
        double wanted_bank = std::clamp(degrees(std::atan(radians(wanted_rate) * speed / gravity)),
                                        -steepest_bank, steepest_bank);
        bank_right = approach(bank_right, wanted_bank, roll_rate * seconds);
        double wanted_climb = std::clamp((targets_->altitude - altitude) * altitude_gain,
                                         -targets_->climb, targets_->climb);
        vertical_speed = approach(vertical_speed, wanted_climb, vertical_accel * seconds);
    }

    const double speed = true_airspeed(airspeed, altitude);
    const double bank = std::clamp(bank_right, -80.0, 80.0);
    const double rate =
        speed > 1.0 ? degrees(gravity * std::tan(radians(bank)) / (speed * metres_per_knot)) : 0.0;
    heading = wrap_degrees(heading + rate * seconds);
    const double track = wrap_degrees(heading + slip);
    GeoPoint position{.latitude = latitude_from_token(tokens.number(token::latitude)),
                      .longitude = longitude_from_token(tokens.number(token::longitude))};
    position = travel(position, track, speed * seconds / 3600.0);
    altitude += vertical_speed * seconds;
    const double climb_change =
        seconds > 0 ? (vertical_speed - vertical_speed_before) / seconds : 0;
    const double load = 1.0 / std::cos(radians(bank)) + climb_change / gravity_feet;
    const double path = degrees(std::atan2(vertical_speed, std::max(speed, 1.0) * feet_per_knot));

    tokens.set(token::airspeed, airspeed);
    tokens.set(token::altitude, altitude);
    tokens.set(token::heading, heading);
    tokens.set(token::bank, -bank_right);
    tokens.set(token::vertical_speed, vertical_speed);
    tokens.set(token::latitude, latitude_to_token(position.latitude));
    tokens.set(token::longitude, longitude_to_token(position.longitude));
    tokens.set(token::turn_rate, rate * turn_rate_unit);
    tokens.set(token::turn_ball, std::clamp(127.0 * slip / full_ball_slip, -127.0, 127.0));
    tokens.set(token::acceleration, load * g_unit);
    tokens.set(token::pitch, path + angle_of_attack(airspeed, load));
    return {.position = position,
            .altitude = altitude,
            .track = track,
            .ground_speed = speed,
            .vertical_speed = vertical_speed};
}

} // namespace kav::bench
