// The aircraft's flight: a small kinematic model over the flight tokens. The
// aircraft turns at the rate its bank gives at its speed, climbs at its
// vertical speed and moves over the earth along its track at its true
// airspeed in still air; a fly order steers bank, vertical speed and airspeed
// toward its targets as an autopilot would.
#pragma once

#include "bench/host/scenario.h"
#include "bench/host/token_store.h"
#include "bench/sim/navigation.h"

#include <optional>

namespace kav::bench {

// True airspeed in knots from indicated, in the standard atmosphere.
double true_airspeed(double indicated, double altitude);

class Flight {
  public:
    static constexpr double standard_rate = 3.0;    // degrees per second, the steepest turn flown
    static constexpr double roll_rate = 10.0;       // degrees of bank per second
    static constexpr double acceleration = 2.0;     // knots per second
    static constexpr double vertical_accel = 3.0;   // feet per second per second
    static constexpr double default_climb = 500.0;  // feet per minute
    static constexpr double turn_rate_unit = 225.0; // the turn needle's value per degree a second

    // Taken up at the next step; a target left out is held at its value then.
    void order(const FlyOrder& order) { pending_ = order; }

    // Moves the aircraft on by `seconds` and writes every flight token: the
    // kept ones (position, altitude, heading, bank, vertical speed, airspeed)
    // move on from the values they hold; the derived ones (turn rate, ball,
    // acceleration, pitch) follow from them. Returns where the aircraft is.
    AircraftFix step(TokenStore& tokens, double seconds);

  private:
    struct Targets {
        double heading;
        double airspeed;
        double altitude;
        double climb; // feet per second, the most the climb or descent takes
        double slip;
    };

    std::optional<FlyOrder> pending_;
    std::optional<Targets> targets_;
};

} // namespace kav::bench
