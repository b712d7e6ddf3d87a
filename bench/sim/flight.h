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

class Flight {
  public:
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
