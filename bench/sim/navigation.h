// The navigation world: the VOR/DME stations the DME's own table names, two
// invented ILS runways near its airports with their marker beacons, and what
// a receiver tuned to a station reads from the aircraft's position.
#pragma once

#include "bench/sim/earth.h"
#include "bench/sim/flight.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kav::bench {

enum class StationKind {
    vor_dme,
    ils, // a localizer, its glideslope and three marker beacons
};

struct Station {
    uint32_t frequency;          // BCD
    std::string_view identifier; // empty when the world gives none
    StationKind kind;
    GeoPoint position; // the antenna: a localizer's beyond the runway's far end
    double elevation;  // feet above sea level
    // An ILS's: the localizer's front course (degrees true, the runway's
    // direction), its glideslope antenna beside the touchdown zone, and the
    // runway's threshold.
    double course = 0;
    GeoPoint glideslope{0, 0};
    GeoPoint threshold{0, 0};
};

enum class MarkerKind : uint32_t { outer = 1, middle = 2, inner = 3 };

struct Marker {
    MarkerKind kind;
    std::string_view runway; // its ILS's identifier
    GeoPoint position;
    double elevation; // feet
};

std::span<const Station> stations();
std::span<const Marker> markers();
// The first station on a BCD frequency, or nullptr.
const Station* station_on(uint32_t frequency);
// A station by its frequency in MHz ("112.80") or identifier ("GAM"), or nullptr.
const Station* find_station(std::string_view name);

// "VOR/DME", "ILS"; "outer marker", ...
std::string_view kind_name(StationKind kind);
std::string_view kind_name(MarkerKind kind);

// What a powered receiver tuned to a station in range reads.
struct Reading {
    double signal;    // 256 at the edge of the range to 1000 overhead
    double radial;    // degrees true from the station to the aircraft, measured at the station
    double bearing;   // degrees true from the aircraft to the station, measured at the aircraft
    double deviation; // degrees off the course (10 full scale; a localizer's 2.5 scaled to it),
                      // positive with the course to the right
    uint32_t to_from; // 0 none (a localizer), 1 TO, 2 FROM
    bool localizer;
    std::optional<double> distance;   // the DME's slant range, nautical miles
    double distance_rate;             // knots, negative while closing
    std::optional<double> glideslope; // degrees above the glide path, when received
};

// Line of sight from the aircraft to a station's antenna, nautical miles.
double reception_range(double altitude, double elevation);

// The reading of a receiver tuned to `station` with `course` selected, or
// nothing out of range. As a VOR receiver it knows only the radial it is on:
// TO/FROM and the deviation compare the course with it; on a localizer the
// course selected does not count.
std::optional<Reading> receive(const Station& station, const AircraftFix& aircraft, double course);

// The marker beacon the aircraft is over, or nothing.
std::optional<MarkerKind> marker_over(const AircraftFix& aircraft);

} // namespace kav::bench
