// The aircraft's flight: a small kinematic model. The aircraft turns at the
// rate its bank gives at its speed, climbs at its vertical speed within what
// the engine's power allows, and moves over the earth along the geodesic of
// its track at its true airspeed in still air; a fly order steers bank,
// vertical speed and airspeed toward its targets as an autopilot would.
#pragma once

#include "bench/host/scenario.h"
#include "bench/host/token_store.h"
#include "bench/sim/earth.h"
#include "bench/sim/kept_token.h"
#include "bench/sim/token_numbers.h"

#include <optional>

namespace kav::bench {

// The aircraft as the simulator keeps it.
struct Aircraft {
    GeoPoint position{0, 0};
    double altitude = 0;       // feet: the pressure altitude, the height in the standard atmosphere
    double heading = 0;        // degrees true
    double bank = 0;           // degrees, right positive
    double vertical_speed = 0; // feet per second
    double airspeed = 0;       // knots indicated
};

// Where the aircraft is and how it moves, as a receiver sees it.
struct AircraftFix {
    GeoPoint position;
    double altitude;       // feet
    double track;          // degrees true, over the ground
    double ground_speed;   // knots
    double vertical_speed; // feet per second
};

// The most the aircraft climbs at `airspeed` knots with `power` (a fraction of
// the engine's rated power), feet per second: negative when the power is less
// than level flight needs, the glide's descent with none.
double climb_limit(double airspeed, double power);

class Flight {
  public:
    // Taken up at the next step; a target left out is held at its value then.
    // `to` is the position of the station the order flies to, when it names one.
    void order(const FlyOrder& order, std::optional<GeoPoint> to) {
        pending_ = Pending{.order = order, .to = to};
    }

    // Moves the aircraft on by `seconds` with `power` from the engine and
    // writes the flight tokens: the kept ones (position, indicated and true
    // altitude, heading, bank, vertical speed, airspeed), after taking up any
    // of them set since the last step; the derived ones (turn rate, ball,
    // acceleration, pitch). Returns where the aircraft is.
    AircraftFix step(TokenStore& tokens, double seconds, double power);
    // Takes up the kept flight tokens set since the last step, before the
    // step's other models read the aircraft.
    void take_up(const TokenStore& tokens);

    const Aircraft& aircraft() const { return aircraft_; }

  private:
    struct Pending {
        FlyOrder order;
        std::optional<GeoPoint> to;
    };
    struct Targets {
        double heading;
        std::optional<GeoPoint> to; // steering to a station, until overhead
        double airspeed;
        double altitude; // as the altimeter reads it
        double climb;    // feet per second, the most the climb or descent takes
        double slip;
    };

    Aircraft aircraft_;
    std::optional<Pending> pending_;
    std::optional<Targets> targets_;
    KeptToken airspeed_{token::airspeed};
    KeptToken latitude_{token::latitude};
    KeptToken longitude_{token::longitude};
    KeptToken indicated_altitude_{token::altitude};
    KeptToken true_altitude_{token::true_altitude};
    KeptToken bank_{token::bank};
    KeptToken heading_{token::heading};
    KeptToken vertical_speed_{token::vertical_speed};
};

} // namespace kav::bench
