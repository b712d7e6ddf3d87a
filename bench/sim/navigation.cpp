#include "bench/sim/navigation.h"

#include "bench/host/error.h"
#include "bench/host/token_dictionary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace kav::bench {
namespace {

// The DME gauge's 14 stations, with its positions: latitude north, longitude
// in the module's sense, which is west positive. Its table gives no
// identifiers and no elevations: those known are the stations' own, the
// antennas are taken at sea level.
struct TableRow {
    uint32_t frequency;
    std::string_view identifier;
    double latitude;
    double west_longitude;
};

// clang-format off
constexpr TableRow table[] = {
    {0x0900, "",    54.0505,      1.249},
    {0x1110, "",    53.0895,      0.18483333334},
    {0x1210, "POL", 53.74383334,  2.1033334},
    {0x1230, "",    52.726333333, 0.67210556},
    {0x1260, "",    54.29716667,  1.5368333},
    {0x1280, "GAM", 53.27616667,  0.955},
    {0x1355, "MCT", 53.357,       2.26216667},
    {0x1370, "",    54.2055,      1.38216667},
    {0x1390, "OTR", 53.698333,    0.1035},
    {0x1570, "TNT", 53.053833,    1.67},
    {0x1680, "SWB", 52.8336,      2.767833},
    {0x1710, "",    53.15516666,  0.5311666},
    {0x1740, "",    53.0306666,   0.483166667},
    {0x1760, "",    52.6125,      0.4765},
};

// Two invented ILS runways near the airports of 112.80 and 113.55: the
// threshold, the runway's direction and length, its elevation.
struct Runway {
    uint32_t frequency;
    std::string_view identifier;
    GeoPoint threshold;
    double course;      // degrees true
    double length;      // feet
    double elevation;   // feet
};

constexpr Runway runways[] = {
    {0x0950, "IGM", {53.2900, -0.9440}, 210.0, 5500.0,  90.0},
    {0x1030, "IMC", {53.3690, -2.2480}, 232.0, 10000.0, 250.0},
};
// clang-format on

constexpr double antenna_height = 20;        // feet above the ground
constexpr double localizer_range = 18;       // nautical miles
constexpr double localizer_width = 35;       // degrees either side of the front course
constexpr double localizer_full_scale = 2.5; // degrees of deviation
constexpr double vor_full_scale = 10;        // degrees: the deviation's scale
constexpr double glide_path = 3.0;           // degrees
constexpr double glideslope_range = 10;      // nautical miles
constexpr double glideslope_width = 8;       // degrees either side of the front course
constexpr double glideslope_setback = 1000;  // feet from the threshold
constexpr double localizer_beyond = 1000;    // feet beyond the runway's far end
// The markers' distances before the threshold, feet.
constexpr double outer_marker = 4.5 * feet_per_nm, middle_marker = 3500, inner_marker = 1000;
// A marker is heard within a cone over it: this share of the height above
// it, and at least the smallest radius.
constexpr double marker_cone = 0.6;
constexpr double marker_radius = 200; // feet

constexpr double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}
constexpr double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

struct World {
    std::vector<Station> stations;
    std::vector<Marker> markers;
};

GeoPoint along(GeoPoint from, double track, double feet) {
    return travel(from, track, feet / feet_per_nm).position;
}

World build_world() {
    World world;
    for (const TableRow& row : table) {
        world.stations.push_back({.frequency = row.frequency,
                                  .identifier = row.identifier,
                                  .kind = StationKind::vor_dme,
                                  .position = {row.latitude, -row.west_longitude},
                                  .elevation = 0});
    }
    for (const Runway& runway : runways) {
        const double back = wrap_degrees(runway.course + 180);
        world.stations.push_back(
            {.frequency = runway.frequency,
             .identifier = runway.identifier,
             .kind = StationKind::ils,
             .position = along(runway.threshold, runway.course, runway.length + localizer_beyond),
             .elevation = runway.elevation,
             .course = runway.course,
             .glideslope = along(runway.threshold, runway.course, glideslope_setback),
             .threshold = runway.threshold});
        const std::pair<MarkerKind, double> placed[] = {{MarkerKind::outer, outer_marker},
                                                        {MarkerKind::middle, middle_marker},
                                                        {MarkerKind::inner, inner_marker}};
        for (const auto& [kind, distance] : placed) {
            world.markers.push_back({.kind = kind,
                                     .runway = runway.identifier,
                                     .position = along(runway.threshold, back, distance),
                                     .elevation = runway.elevation});
        }
    }
    return world;
}

const World& world() {
    static const World built = build_world();
    return built;
}

// The ground speed's share toward or away from a point on `bearing_to`, and
// the climb's, as the rate of the slant range: knots, negative while closing.
double range_rate(const AircraftFix& aircraft, double bearing_to, double ground, double height,
                  double slant) {
    const double ground_rate =
        -aircraft.ground_speed * std::cos(radians(aircraft.track - bearing_to));
    const double climb_rate = aircraft.vertical_speed * 3600.0 / feet_per_nm;
    return slant > 1e-9 ? (ground * ground_rate + height * climb_rate) / slant
                        : aircraft.ground_speed;
}

// Degrees above the glide path from the glideslope antenna, or nothing out of
// its coverage.
std::optional<double> glideslope_reading(const Station& station, const AircraftFix& aircraft,
                                         double offset) {
    const double ground = distance_nm(station.glideslope, aircraft.position);
    if (ground > glideslope_range || std::abs(offset) > glideslope_width) {
        return std::nullopt;
    }
    const double height = aircraft.altitude - station.elevation;
    return degrees(std::atan2(height, std::max(ground * feet_per_nm, 1.0))) - glide_path;
}

} // namespace

std::span<const Station> stations() {
    return world().stations;
}

std::span<const Marker> markers() {
    return world().markers;
}

const Station* station_on(uint32_t frequency) {
    const auto& all = world().stations;
    auto found = std::ranges::find(all, frequency, &Station::frequency);
    return found != all.end() ? &*found : nullptr;
}

const Station* find_station(std::string_view name) {
    std::optional<uint32_t> frequency;
    try {
        frequency = frequency_from_text(name);
    } catch (const BenchError&) {
        // not a frequency: an identifier
    }
    for (const Station& station : stations()) {
        if (frequency ? station.frequency == *frequency
                      : !station.identifier.empty() && name == station.identifier) {
            return &station;
        }
    }
    return nullptr;
}

std::string_view kind_name(StationKind kind) {
    return kind == StationKind::vor_dme ? "VOR/DME" : "ILS";
}

std::string_view kind_name(MarkerKind kind) {
    switch (kind) {
    case MarkerKind::outer:
        return "outer marker";
    case MarkerKind::middle:
        return "middle marker";
    case MarkerKind::inner:
        break;
    }
    return "inner marker";
}

double reception_range(double altitude, double elevation) {
    return 1.23 * (std::sqrt(std::max(altitude - elevation, 0.0)) + std::sqrt(antenna_height));
}

std::optional<Reading> receive(const Station& station, const AircraftFix& aircraft, double course) {
    const Geodesic from_station = geodesic(station.position, aircraft.position);
    const double ground = from_station.distance;
    const bool localizer = station.kind == StationKind::ils;
    const double range = std::min(reception_range(aircraft.altitude, station.elevation),
                                  localizer ? localizer_range : 1e9);
    // Toward the station the needle shows the course's offset from the
    // radial's reciprocal; beyond it, from the radial itself.
    const double selected = localizer ? station.course : course;
    const double inbound = signed_degrees(from_station.initial_track + 180.0 - selected);
    if (ground > range || (localizer && std::abs(inbound) > localizer_width)) {
        return std::nullopt;
    }
    Reading reading{};
    reading.signal = 256.0 + 744.0 * (1.0 - ground / range);
    reading.radial = from_station.initial_track;
    reading.bearing = wrap_degrees(from_station.final_track + 180.0);
    reading.localizer = localizer;
    if (localizer) {
        reading.to_from = 0;
        reading.deviation = inbound * vor_full_scale / localizer_full_scale;
        reading.glideslope = glideslope_reading(station, aircraft, inbound);
        return reading;
    }
    if (std::abs(inbound) <= 90.0) {
        reading.to_from = 1;
        reading.deviation = inbound;
    } else {
        reading.to_from = 2;
        reading.deviation = signed_degrees(course - from_station.initial_track);
    }
    const double slant =
        slant_range_nm(aircraft.position, aircraft.altitude, station.position, station.elevation);
    reading.distance = slant;
    const double height = (aircraft.altitude - station.elevation) / feet_per_nm;
    reading.distance_rate = range_rate(aircraft, reading.bearing, ground, height, slant);
    return reading;
}

std::optional<MarkerKind> marker_over(const AircraftFix& aircraft) {
    for (const Marker& marker : markers()) {
        // A cheap look first: a marker is heard within a mile of it at most.
        if (std::abs(marker.position.latitude - aircraft.position.latitude) > 0.05 ||
            std::abs(signed_degrees(marker.position.longitude - aircraft.position.longitude)) >
                0.1) {
            continue;
        }
        const double height = aircraft.altitude - marker.elevation;
        const double radius = std::max(marker_radius, marker_cone * height);
        if (height > 0 && distance_nm(marker.position, aircraft.position) * feet_per_nm <= radius) {
            return marker.kind;
        }
    }
    return std::nullopt;
}

} // namespace kav::bench
