// The earth as the simulator flies over it: the WGS84 ellipsoid, through
// GeographicLib. Distances and bearings are geodesics (the shortest paths on
// the ellipsoid); travel follows the geodesic on, so that a straight flight
// over a pole comes down the other side; slant ranges are straight lines
// between earth-centred positions.
#pragma once

namespace kav::bench {

// Degrees north and east.
struct GeoPoint {
    double latitude;
    double longitude;
};

inline constexpr double metres_per_nm = 1852.0;
inline constexpr double metres_per_foot = 0.3048;
inline constexpr double feet_per_nm = metres_per_nm / metres_per_foot;

// The geodesic between two points: its length and its direction at each end.
struct Geodesic {
    double distance;      // nautical miles
    double initial_track; // degrees true at `from`, 0 to 360
    double final_track;   // degrees true at `to`, the direction the geodesic goes on in
};

Geodesic geodesic(GeoPoint from, GeoPoint to);
double distance_nm(GeoPoint from, GeoPoint to);
// The initial track of the geodesic, degrees true, 0 to 360.
double bearing_degrees(GeoPoint from, GeoPoint to);

// Where a geodesic leaving `from` on `track` degrees arrives after `distance`
// nautical miles, and its track there.
struct Travelled {
    GeoPoint position;
    double track; // degrees true, 0 to 360
};
Travelled travel(GeoPoint from, double track, double distance);

// The straight line between two points at heights above the ellipsoid in
// feet, nautical miles.
double slant_range_nm(GeoPoint a, double a_height, GeoPoint b, double b_height);

// -180 to 180, and 0 to 360.
double signed_degrees(double angle);
double wrap_degrees(double angle);

} // namespace kav::bench
