// The simulator's models against independent figures: the WGS84 ellipsoid
// (fixes solved with GeographicLib's GeodSolve and CartConvert tools), the
// standard atmosphere (its formulae worked by hand), the engine against a
// light single's published figures, the ILS and its markers, and flights over
// a pole and to a station. Each drives the real KAV.gau through the bench.
#include "bench_fixture.h"

#include "bench/host/cruise_state.h"
#include "bench/host/error.h"
#include "bench/host/token_dictionary.h"
#include "bench/sim/navigation.h"
#include "bench/sim/simulator.h"
#include "bench/sim/token_numbers.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>

namespace kav::bench {
namespace {

class WorldTest : public ::testing::Test {
  protected:
    ModuleLibrary library{KAV_MODULE_PATH};
    Simulator simulator;
    Panel panel{library, &simulator};

    void start() {
        set_tokens(panel.tokens(), cruise_state());
        panel.open();
        panel.update();
    }
    double number(uint32_t token) const { return panel.tokens().number(token); }
    void set(uint32_t token, double value) { panel.tokens().set(token, value); }
    void place(GeoPoint where, double altitude) {
        set(token::latitude, latitude_to_token(where.latitude));
        set(token::longitude, longitude_to_token(where.longitude));
        set(token::true_altitude, altitude);
    }
    GeoPoint position() const {
        return {latitude_from_token(number(token::latitude)),
                longitude_from_token(number(token::longitude))};
    }
};

// ---------------------------------------------------------------------------
// The ellipsoid

TEST_F(WorldTest, ReceiversReadTheEllipsoidsRadialsAndTrueSlantRanges) {
    // Each aircraft position with the radial from the station (GeodSolve -i,
    // WGS84) and the slant range between the earth-centred positions of the
    // aircraft at its altitude and of the antenna at sea level (CartConvert);
    // the deviation worked from the radial for the course selected.
    struct Fix {
        uint32_t station;
        GeoPoint aircraft;
        double altitude; // feet
        double course;
        double radial;
        double slant;     // nautical miles
        double deviation; // degrees, positive with the course to the right
        uint32_t to_from;
    };
    const Fix fixes[] = {
        {0x1355, {53.05, -0.62}, 4500, 110, 106.635889, 62.064400, 3.364111, 2},
        {0x1280, {53.5, -1.4}, 10000, 128, 310.255095, 20.962302, 2.255095, 1},
        {0x1570, {52.9, -1.2}, 2000, 300, 118.280836, 19.395707, -1.719164, 1},
        {0x1210, {54.3, -1.0}, 25000, 45, 48.989354, 51.592813, -3.989354, 2},
        {0x1390, {52.2, 1.5}, 35000, 330, 146.479336, 107.438725, -3.520664, 1},
    };
    start();
    for (const Fix& fix : fixes) {
        SCOPED_TRACE(frequency_text(fix.station));
        panel.tokens().set_integer(token::nav2_active_frequency, fix.station);
        place(fix.aircraft, fix.altitude);
        set(token::nav2_course, fix.course);
        set(token::heading, 0);
        set(token::bank, 0);
        set(token::vertical_speed, 0);
        set(token::airspeed, 0);
        panel.update();
        EXPECT_NEAR(number(token::dme2_distance), fix.slant, 0.01);
        EXPECT_NEAR(wrap_degrees(number(token::nav2_relative_bearing) + 180), fix.radial, 0.01);
        EXPECT_NEAR(number(token::nav2_course_deviation) / 12.7, fix.deviation, 0.01);
        EXPECT_EQ(panel.tokens().integer(token::nav2_to_from), fix.to_from);
    }
}

TEST_F(WorldTest, AStraightFlightOverThePoleComesDownTheOtherSide) {
    start();
    place({89.9, 10.0}, 4500);
    set(token::heading, 0);
    set(token::bank, 0);
    set(token::vertical_speed, 0);
    panel.update();
    // 12 NM to the pole at about 118 knots true: over it in six minutes,
    // then 12 NM down the meridian half a turn round.
    panel.update(18 * 12 * 60);
    const GeoPoint there = position();
    EXPECT_LT(there.latitude, 89.9);
    EXPECT_NEAR(std::abs(signed_degrees(there.longitude - 190.0)), 0.0, 0.01);
    EXPECT_NEAR(number(token::heading), 180.0, 0.01);
}

TEST_F(WorldTest, AFlightToAStationArrivesOverheadAndFliesOn) {
    start();
    const Station& gamston = *find_station("GAM");
    EXPECT_EQ(find_station("112.80"), &gamston);
    EXPECT_EQ(find_station("112.8"), &gamston);
    EXPECT_EQ(find_station("112.85"), nullptr);
    const FlyOrder nowhere{.heading = std::nullopt,
                           .to = "XYZ",
                           .airspeed = std::nullopt,
                           .altitude = std::nullopt,
                           .vertical_speed = std::nullopt,
                           .slip = 0};
    EXPECT_THROW(simulator.fly(nowhere), BenchError);
    // From the cruise state, 18.2 NM away on its 138 radial, by identifier.
    simulator.fly({.heading = std::nullopt,
                   .to = "GAM",
                   .airspeed = std::nullopt,
                   .altitude = std::nullopt,
                   .vertical_speed = std::nullopt,
                   .slip = 0});
    double closest = 1e9;
    for (int second = 0; second < 12 * 60; ++second) {
        panel.update(18);
        closest = std::min(closest, distance_nm(position(), gamston.position));
    }
    EXPECT_LT(closest, 0.05);
    EXPECT_GT(distance_nm(position(), gamston.position), 2.0); // and on beyond it
}

// ---------------------------------------------------------------------------
// The standard atmosphere

TEST_F(WorldTest, TheAltimeterReadsTheBarometricSettingAsTheStandardAtmosphereDoes) {
    std::size_t altimeter = panel.add_gauge("KAVAltimeter");
    start();
    // At 4500 ft the pressure is 1013.25 (1 - 0.0065 x 1371.6 / 288.15)^5.25588
    // = 858.97 hPa; an altimeter set to S reads the standard atmosphere's
    // height of 858.97 x 1013.25 / S: 4756.6 ft at 1023, 3684.9 ft at 983.
    EXPECT_NEAR(number(token::altitude), 4500.0, 0.01);
    constexpr Point knob_up{67, 427}, knob_down{27, 427};
    for (int click = 0; click < 10; ++click) {
        panel.click(altimeter, knob_up);
        panel.update();
    }
    EXPECT_EQ(number(token::barometric_setting), 1023.0);
    EXPECT_NEAR(number(token::altitude), 4756.6, 0.5);
    EXPECT_NEAR(panel.gauge(altimeter).results()[3].axes[0], 4756.6 * 0.036, 0.02);
    EXPECT_NEAR(number(token::true_altitude), 4500.0, 0.01); // the aircraft did not move
    for (int click = 0; click < 40; ++click) {
        panel.click(altimeter, knob_down);
        panel.update();
    }
    EXPECT_EQ(number(token::barometric_setting), 983.0);
    EXPECT_NEAR(number(token::altitude), 3684.9, 0.5);
    // Setting what the altimeter shows moves the aircraft to show it: 3000 ft
    // standard is 908.13 hPa, which at 983 is 881.02 hPa, 3819.06 ft standard.
    set(token::altitude, 3000);
    panel.update();
    EXPECT_NEAR(number(token::altitude), 3000.0, 0.01);
    EXPECT_NEAR(number(token::true_altitude), 3819.06, 0.5);
    // The outside air: 15 C less 1.98 C a thousand feet.
    set(token::true_altitude, 4500);
    panel.update();
    EXPECT_NEAR(number(token::outside_air_temperature), 15.0 - 1.9812 * 4.5, 0.01);
}

// ---------------------------------------------------------------------------
// The engine and its systems

namespace switches_at {
constexpr Point key_off{677, 72}, key_left{723, 52}, key_both{747, 76}, starter{811, 82},
    battery{1038, 70};
} // namespace switches_at

double psi(double pounds_per_square_foot) {
    return pounds_per_square_foot / 144.0;
}
double rankine_to_celsius(double rankine) {
    return (rankine - 492.0) * 5.0 / 9.0;
}

TEST_F(WorldTest, CruiseRunsInTheGreenArcsOfALightSingle) {
    start();
    panel.update(18 * 60);
    // A 160 hp four-cylinder engine at about 65 % power: 2400 rpm, 23 in,
    // about 30 l/h (8 US gallons an hour), oil 60 to 90 psi and 75 to 118 C,
    // CHT below 240 C, fuel pressure in its green.
    EXPECT_NEAR(number(token::engine_rpm), 2400.0, 10.0);
    EXPECT_NEAR(number(token::manifold_pressure) / 45, 23.0, 0.1);
    EXPECT_NEAR(number(token::fuel_flow), 30.0, 1.0);
    EXPECT_NEAR(psi(number(token::oil_pressure)), 60.0, 1.0);
    EXPECT_GT(rankine_to_celsius(number(token::oil_temperature)), 75.0);
    EXPECT_LT(rankine_to_celsius(number(token::oil_temperature)), 118.0);
    EXPECT_GT(rankine_to_celsius(number(token::cylinder_head_temperature)), 150.0);
    EXPECT_LT(rankine_to_celsius(number(token::cylinder_head_temperature)), 240.0);
    EXPECT_NEAR(psi(number(token::fuel_pressure)), 28.0, 0.5);
    EXPECT_NEAR(number(token::bus_voltage), 28.0, 1e-9);
    EXPECT_GT(number(token::battery_current), 0.0); // charging
    // Level: the power holds the altitude.
    EXPECT_NEAR(number(token::altitude), 4500.0, 1.0);
}

TEST_F(WorldTest, FuelBurnsFromBothTanksAtTheFlowShown) {
    start();
    const double litres = 75.0 / 8388608.0;
    const double before = (number(token::fuel_left) + number(token::fuel_right)) * litres;
    panel.update(18 * 600);
    const double flow = number(token::fuel_flow); // steady in cruise
    const double after = (number(token::fuel_left) + number(token::fuel_right)) * litres;
    EXPECT_NEAR(before - after, flow * 600 / 3600, 0.05);
    EXPECT_NEAR(number(token::fuel_left) - number(token::fuel_right), 300000.0, 1.0);
}

TEST_F(WorldTest, KeyOffStopsTheEngineItsPressuresFallAndItCoolsOverMinutes) {
    std::size_t switches = panel.add_gauge("KAVSwitches");
    start();
    panel.update(18 * 60);
    const double cht = rankine_to_celsius(number(token::cylinder_head_temperature));
    const double oil = rankine_to_celsius(number(token::oil_temperature));
    panel.click(switches, switches_at::key_left);
    panel.update(18 * 5);
    EXPECT_LT(number(token::engine_rpm), 2400.0 - 50); // one magneto costs about 75 rpm
    EXPECT_GT(number(token::engine_rpm), 2400.0 - 100);
    panel.click(switches, switches_at::key_off);
    panel.update(18 * 10);
    EXPECT_EQ(number(token::engine_rpm), 0.0);
    EXPECT_EQ(number(token::fuel_flow), 0.0);
    EXPECT_LT(psi(number(token::oil_pressure)), 1.0);
    EXPECT_LT(psi(number(token::fuel_pressure)), 1.0); // the electric pump is off
    // The manifold reads the air outside: 858.97 hPa at 4500 ft, 25.37 in;
    // the aircraft descends, so a little more by now.
    EXPECT_NEAR(number(token::manifold_pressure) / 45, 25.4, 0.2);
    EXPECT_LT(number(token::vertical_speed), -5.0); // a glide: no power to hold the altitude
    EXPECT_NEAR(number(token::airspeed), 110.0, 1e-9);
    EXPECT_LT(number(token::battery_current), 0.0); // the generator is off line
    // The temperatures fall over minutes, not at once.
    const double cht_soon = rankine_to_celsius(number(token::cylinder_head_temperature));
    EXPECT_GT(cht_soon, cht - 10.0);
    panel.update(18 * 300);
    const double cht_later = rankine_to_celsius(number(token::cylinder_head_temperature));
    EXPECT_LT(cht_later, cht - 60.0);
    EXPECT_GT(cht_later, number(token::outside_air_temperature) + 20.0);
    EXPECT_LT(number(token::exhaust_gas_temperature), 1200.0);
    EXPECT_LT(rankine_to_celsius(number(token::oil_temperature)), oil - 10.0);
    // START at OFF does nothing; at BOTH it runs the engine up again.
    panel.click(switches, switches_at::starter);
    panel.update(18);
    EXPECT_EQ(number(token::engine_rpm), 0.0);
    panel.click(switches, switches_at::key_both);
    panel.click(switches, switches_at::starter);
    panel.update(18 * 10);
    EXPECT_GT(number(token::engine_rpm), 2300.0); // lower down now, in denser air
    EXPECT_GT(psi(number(token::oil_pressure)), 55.0);
}

TEST_F(WorldTest, BatteryOffDarkensTheBusAndStopsTheFlaps) {
    std::size_t switches = panel.add_gauge("KAVSwitches");
    std::size_t flaps = panel.add_gauge("KAVFLAPSELECTOR");
    start();
    panel.click(switches, switches_at::battery);
    panel.update();
    EXPECT_EQ(number(token::avionics_master), 0.0);
    EXPECT_EQ(number(token::bus_voltage), 0.0);
    EXPECT_EQ(number(token::nav1_signal), 0.0);
    panel.click(flaps, {50, 203}); // LAND
    panel.update(18 * 5);
    EXPECT_EQ(number(token::flap_position), 0.0);
    EXPECT_GT(number(token::engine_rpm), 2000.0); // the magnetos need no bus
    panel.click(switches, switches_at::battery);
    panel.update(18 * 5);
    EXPECT_GT(number(token::flap_position), 0.0);
    EXPECT_EQ(number(token::avionics_master), 1.0);
}

// ---------------------------------------------------------------------------
// ILS and markers

TEST_F(WorldTest, AnIlsGivesLocalizerGlideslopeAndMarkersWhileTunedAndPowered) {
    std::size_t switches = panel.add_gauge("KAVSwitches");
    start();
    const Station& ils = *find_station("IGM");
    ASSERT_EQ(ils.kind, StationKind::ils);
    const double approach = wrap_degrees(ils.course + 180);
    panel.tokens().set_integer(token::nav1_active_frequency, ils.frequency);
    panel.tokens().set_integer(token::nav2_active_frequency, ils.frequency);
    // On the centreline 4 NM out, 3 degrees above the glideslope antenna's
    // ground: tan 3 degrees x 4 NM x 6076 ft = 1274 ft over it.
    const GeoPoint out = travel(ils.glideslope, approach, 4.0).position;
    place(out, ils.elevation + std::tan(3.0 * 3.14159265358979 / 180) * 4.0 * feet_per_nm);
    set(token::heading, ils.course);
    panel.update();
    EXPECT_GT(number(token::nav1_signal), 255.0);
    EXPECT_NEAR(number(token::nav1_course_deviation), 0.0, 1.0);
    EXPECT_EQ(number(token::nav1_glideslope_received), 1.0);
    EXPECT_NEAR(number(token::nav1_glideslope_deviation), 0.0, 1.0);
    EXPECT_EQ(number(token::nav2_localizer), 1.0);
    EXPECT_NEAR(number(token::nav2_glideslope_deviation), 0.0, 1.0);
    EXPECT_EQ(number(token::dme1_distance), -1.0); // no DME with this localizer
    // Half a degree high: pointers down. A degree clockwise of the approach
    // as the localizer sees it is left of the centreline for the pilot
    // flying in: the course to the right, 4 dots' worth of the 2.5 degrees.
    place(out, ils.elevation + std::tan(3.5 * 3.14159265358979 / 180) * 4.0 * feet_per_nm);
    panel.update();
    EXPECT_NEAR(number(token::nav1_glideslope_deviation), 127.0 * 0.5 / 0.7, 3.0);
    place(
        travel(ils.position, wrap_degrees(approach + 1.0), distance_nm(ils.position, out)).position,
        1300);
    panel.update();
    EXPECT_NEAR(number(token::nav2_course_deviation), 12.7 * 4, 1.0);
    EXPECT_NEAR(number(token::nav1_course_deviation), -12.7 * 4, 1.0); // NAV 1's is mirrored
    // Over the outer marker at 1500 ft: the O lamp's beacon.
    const Marker& outer = *std::ranges::find(markers(), MarkerKind::outer, &Marker::kind);
    place(outer.position, 1500);
    panel.update();
    EXPECT_EQ(number(token::marker_beacon), 1.0);
    // Untuned, the ILS's tokens clear; unpowered, the markers too.
    panel.tokens().set_integer(token::nav1_active_frequency, 0x1150);
    panel.tokens().set_integer(token::nav2_active_frequency, 0x1150);
    panel.update();
    EXPECT_EQ(number(token::nav1_glideslope_received), 0.0);
    EXPECT_EQ(number(token::nav1_glideslope_deviation), 0.0);
    EXPECT_EQ(number(token::nav2_localizer), 0.0);
    EXPECT_EQ(number(token::nav2_glideslope_deviation), 0.0);
    EXPECT_EQ(number(token::marker_beacon), 1.0);
    panel.click(switches, switches_at::battery);
    panel.update();
    EXPECT_EQ(number(token::marker_beacon), 0.0);
}

} // namespace
} // namespace kav::bench
