/*
 * Puts GeographicLib's WGS84 solvers into the simulator's units, converting to and from metres at
 * each call. distance_nm and bearing_degrees each solve the whole geodesic, so a caller that needs
 * both does better to call geodesic once.
 */
#include "bench/sim/earth.h"

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/Geodesic.hpp>

#include <cmath>

namespace kav::bench {

// fmod keeps the sign of the angle, hence the added turn: -90 becomes 270, and 360 becomes 0.
double wrap_degrees(double angle) {
    double wrapped = std::fmod(angle, 360.0);
    return wrapped < 0 ? wrapped + 360.0 : wrapped;
}

// 270 becomes -90; 180 itself comes out as -180.
double signed_degrees(double angle) {
    return wrap_degrees(angle + 180.0) - 180.0;
}

Geodesic geodesic(GeoPoint from, GeoPoint to) {
    double metres = 0, initial = 0, final = 0;
    GeographicLib::Geodesic::WGS84().Inverse(from.latitude, from.longitude, to.latitude,
                                             to.longitude, metres, initial, final);
    // GeographicLib gives azimuths from -180 to 180, so both are wrapped.
    return {.distance = metres / metres_per_nm,
            .initial_track = wrap_degrees(initial),
            .final_track = wrap_degrees(final)};
}

double distance_nm(GeoPoint from, GeoPoint to) {
    return geodesic(from, to).distance;
}

double bearing_degrees(GeoPoint from, GeoPoint to) {
    return geodesic(from, to).initial_track;
}

Travelled travel(GeoPoint from, double track, double distance) {
    double latitude = 0, longitude = 0, final = 0;
    GeographicLib::Geodesic::WGS84().Direct(from.latitude, from.longitude, track,
                                            distance * metres_per_nm, latitude, longitude, final);
    return {.position = {.latitude = latitude, .longitude = longitude},
            .track = wrap_degrees(final)};
}

// Measures the chord between the two positions, which passes through the earth when they are far
// apart and low.
double slant_range_nm(GeoPoint a, double a_height, GeoPoint b, double b_height) {
    const GeographicLib::Geocentric& earth = GeographicLib::Geocentric::WGS84();
    double ax = 0, ay = 0, az = 0, bx = 0, by = 0, bz = 0;
    earth.Forward(a.latitude, a.longitude, a_height * metres_per_foot, ax, ay, az);
    earth.Forward(b.latitude, b.longitude, b_height * metres_per_foot, bx, by, bz);
    return std::hypot(ax - bx, ay - by, az - bz) / metres_per_nm;
}

} // namespace kav::bench
