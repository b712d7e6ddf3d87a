// The navigation world: the VOR/DME stations the DME's own table names, and
// what a receiver tuned to one of them reads from the aircraft's position.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kav::bench {

// Degrees north and east.
struct GeoPoint {
    double latitude;
    double longitude;
};

struct Station {
    uint32_t frequency; // BCD
    GeoPoint position;
};

std::span<const Station> stations();
// The first station on a BCD frequency, or nullptr.
const Station* station_on(uint32_t frequency);

inline constexpr double earth_radius_nm = 3440.065;

double distance_nm(GeoPoint from, GeoPoint to);
// Initial great-circle bearing, degrees true, 0 to 360.
double bearing_degrees(GeoPoint from, GeoPoint to);
// The point `distance` nautical miles from `from` along `track` degrees.
GeoPoint travel(GeoPoint from, double track, double distance);

// Where the aircraft is and how it moves, as a receiver sees it.
struct AircraftFix {
    GeoPoint position;
    double altitude;       // feet
    double track;          // degrees true, over the ground
    double ground_speed;   // knots
    double vertical_speed; // feet per second
};

// What a powered receiver tuned to a station in range reads.
struct Reading {
    double signal;        // 256 at the edge of the range to 1000 overhead
    double radial;        // degrees true from the station to the aircraft, measured at the station
    double deviation;     // degrees off the selected course, positive with the course to the right
    uint32_t to_from;     // 1 TO, 2 FROM
    double distance;      // slant range, nautical miles
    double distance_rate; // knots, negative while closing
};

// Line of sight from the aircraft to a station's antenna, nautical miles.
double reception_range(double altitude);

// The reading of a receiver tuned to `station` with `course` selected, or
// nothing when the station is out of range. As a VOR receiver, it knows only
// the radial it is on: TO/FROM and the deviation compare the course with it.
std::optional<Reading> receive(const Station& station, const AircraftFix& aircraft, double course);

} // namespace kav::bench
