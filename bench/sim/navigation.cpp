/*
 * Works out what a VOR/DME receiver reads at an aircraft's position, with great-circle geometry on
 * a spherical earth. The table's stations are built at compile time; station_on picks one by
 * frequency, and receive rejects it when out of range before deriving signal, radial, needle,
 * slant distance and closing rate. No state is kept between calls. Angles pass between functions
 * in degrees and become radians only for the trigonometry.
 */
#include "bench/sim/navigation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace kav::bench {
namespace {

// The DME gauge's 14 stations, with its positions: latitude north, longitude
// in the module's sense, which is west positive.
struct TableRow {
    uint32_t frequency;
    double latitude;
    double west_longitude;
};

// clang-format off
constexpr TableRow table[] = {
    {0x0900, 54.0505,      1.249},
    {0x1110, 53.0895,      0.18483333334},
    {0x1210, 53.74383334,  2.1033334},
    {0x1230, 52.726333333, 0.67210556},
    {0x1260, 54.29716667,  1.5368333},
    {0x1280, 53.27616667,  0.955},
    {0x1355, 53.357,       2.26216667},
    {0x1370, 54.2055,      1.38216667},
    {0x1390, 53.698333,    0.1035},
    {0x1570, 53.053833,    1.67},
    {0x1680, 52.8336,      2.767833},
    {0x1710, 53.15516666,  0.5311666},
    {0x1740, 53.0306666,   0.483166667},
    {0x1760, 52.6125,      0.4765},
};
// clang-format on

constexpr auto world = [] {
    // The sign flips here, so the rest of the code sees east-positive longitudes: 1.249 west
    // becomes -1.249. A new table row must stay west positive.
    std::array<Station, std::size(table)> stations{};
    for (std::size_t row = 0; row < std::size(table); ++row) {
        stations[row] = {
            .frequency = table[row].frequency,
            .position = {.latitude = table[row].latitude, .longitude = -table[row].west_longitude}};
    }
    return stations;
}();

constexpr double feet_per_nm = 6076.12;
constexpr double antenna_height = 20; // feet above the ground

constexpr double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}
constexpr double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

// -180 to 180.
double signed_angle(double angle) {
    // fmod keeps the sign of its first operand, so a negative remainder needs a full turn added:
    // -190 gives -10, then 350, then 170. Exactly 180 comes out as -180.
    double wrapped = std::fmod(angle + 180.0, 360.0);
    return (wrapped < 0 ? wrapped + 360.0 : wrapped) - 180.0;
}

} // namespace

std::span<const Station> stations() {
    return world;
}

const Station* station_on(uint32_t frequency) {
    auto found = std::ranges::find(world, frequency, &Station::frequency);
    return found != world.end() ? &*found : nullptr;
}

double distance_nm(GeoPoint from, GeoPoint to) {
    double dlat = radians(to.latitude - from.latitude);
    double dlon = radians(to.longitude - from.longitude);
    double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
               std::cos(radians(from.latitude)) * std::cos(radians(to.latitude)) *
                   std::sin(dlon / 2) * std::sin(dlon / 2);
    // Rounding can lift h just above 1 for points on opposite sides of the earth; the max keeps
    // the square root from giving NaN.
    return 2 * earth_radius_nm * std::atan2(std::sqrt(h), std::sqrt(std::max(0.0, 1 - h)));
}

double bearing_degrees(GeoPoint from, GeoPoint to) {
    double lat1 = radians(from.latitude);
    double lat2 = radians(to.latitude);
    double dlon = radians(to.longitude - from.longitude);
    double y = std::sin(dlon) * std::cos(lat2);
    double x = std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dlon);
    // atan2 gives -180 to 180; adding a turn before fmod makes -90 into 270.
    double bearing = std::fmod(degrees(std::atan2(y, x)) + 360.0, 360.0);
    return bearing;
}

GeoPoint travel(GeoPoint from, double track, double distance) {
    double angle = distance / earth_radius_nm;
    double lat1 = radians(from.latitude);
    double course = radians(track);
    double lat2 = std::asin(std::sin(lat1) * std::cos(angle) +
                            std::cos(lat1) * std::sin(angle) * std::cos(course));
    double lon2 =
        radians(from.longitude) + std::atan2(std::sin(course) * std::sin(angle) * std::cos(lat1),
                                             std::cos(angle) - std::sin(lat1) * std::sin(lat2));
    return {.latitude = degrees(lat2), .longitude = signed_angle(degrees(lon2))};
}

double reception_range(double altitude) {
    // The antenna term keeps the range above zero even on the ground, about 5.5, so receive can
    // divide by it. At 2000 feet the range is about 60.5.
    return 1.23 * (std::sqrt(std::max(altitude, 0.0)) + std::sqrt(antenna_height));
}

std::optional<Reading> receive(const Station& station, const AircraftFix& aircraft, double course) {
    const double ground = distance_nm(aircraft.position, station.position);
    const double range = reception_range(aircraft.altitude);
    if (ground > range) {
        return std::nullopt;
    }
    Reading reading{};
    reading.signal = 256.0 + 744.0 * (1.0 - ground / range);
    reading.radial = bearing_degrees(station.position, aircraft.position);
    // Toward the station the needle shows the course's offset from the
    // radial's reciprocal; beyond it, from the radial itself.
    const double inbound = signed_angle(reading.radial + 180.0 - course);
    // On radial 90 with course 280, inbound is -10: TO, course 10 degrees to the left. With course
    // 80 it is -170, so FROM applies and the deviation is 80 - 90, again -10.
    if (std::abs(inbound) <= 90.0) {
        reading.to_from = 1;
        reading.deviation = inbound;
    } else {
        reading.to_from = 2;
        reading.deviation = signed_angle(course - reading.radial);
    }
    const double height = std::max(aircraft.altitude, 0.0) / feet_per_nm;
    reading.distance = std::hypot(ground, height);
    const double bearing_to = bearing_degrees(aircraft.position, station.position);
    const double ground_rate =
        -aircraft.ground_speed * std::cos(radians(aircraft.track - bearing_to));
    const double climb_rate = aircraft.vertical_speed * 3600.0 / feet_per_nm;
    // The derivative of the hypotenuse: 3 miles out and 4 up, level and inbound at 100 knots, it
    // is 3 * -100 / 5, or -60. Near zero distance the division breaks down, so the ground speed is
    // used instead.
    reading.distance_rate = reading.distance > 1e-9
                                ? (ground * ground_rate + height * climb_rate) / reading.distance
                                : aircraft.ground_speed;
    return reading;
}

} // namespace kav::bench
