#include "bench/host/cruise_state.h"

#include "bench/host/token_dictionary.h"
#include <cmath>

namespace kav::bench {
namespace {

// 4500 ft over the east of England at 110 knots, wings level on 318, inbound
// to 112.80 (the DME's station at 53.28 N, GAM) on its 138 radial, NAV 2 on
// 113.55 (MCT) set to the 107 radial it is on: both needles near centre.
// The readings are what the simulator derives there, so that its first update
// changes little.
// clang-format off
constexpr TokenSetting cruise[] = {
    // Flight instruments
    {.token = 61,  .value = 110.0},      // airspeed, knots
    {.token = 74,  .value = 4500.0},     // altitude, feet
    {.token = 75,  .value = 1013.25},    // barometric setting, millibars
    {.token = 556, .value = 0.0},        // vertical speed, feet per second: level
    {.token = 78,  .value = 1.4},        // pitch, degrees, nose up: the angle of attack
    {.token = 80,  .value = 0.0},        // bank, degrees: wings level
    {.token = 70,  .value = 0.0},        // rate of turn
    {.token = 69,  .value = 0.0},        // inclinometer ball, -127 to 127: centred
    {.token = 351, .value = 624.0},      // normal acceleration, 624 a g: 1 g
    {.token = 605, .value = 1123.0},     // recorded extreme, 1.8 g
    {.token = 606, .value = -187.0},     // recorded extreme, -0.3 g
    // Engine: its controls, then what it gives at them
    {.token = 4096, .value = 0.889},     // throttle
    {.token = 4097, .value = 0.8},       // mixture, leaned to best power
    {.token = 4098, .value = 3.0},       // magnetos BOTH
    {.token = 700, .value = 2400.0},     // engine speed, rpm
    {.token = 391, .value = 1035.0},     // manifold pressure, 23 in Hg times 45
    {.token = 421, .value = 30.0},       // fuel flow, litres per hour
    {.token = 567, .value = 1458.0},     // exhaust gas temperature, degrees F
    {.token = 341, .value = 6.1},        // outside air temperature, degrees C
    {.token = 415, .value = 813.0},      // cylinder head temperature, Rankine (178 C)
    {.token = 425, .value = 4032.0},     // fuel pressure, lb per square foot (28 psi)
    {.token = 418, .value = 8640.0},     // oil pressure, lb per square foot (60 psi)
    {.token = 416, .value = 645.0},      // oil temperature, Rankine (85 C)
    {.token = 291, .value = 5200000.0},  // left tank, 8388608 full (46 litres)
    {.token = 297, .value = 4900000.0},  // right tank (44 litres)
    {.token = 759, .value = 28.0},       // bus voltage: the generator on line
    {.token = 760, .value = 2.0},        // battery current: charging
    // Navigation: heading, HSI on NAV 1, course indicator on NAV 2
    {.token = 81,  .value = 318.0},      // heading, degrees
    {.token = 855, .value = 320.0},      // heading bug, degrees
    {.token = 45,  .value = 318.0},      // NAV 1 course, degrees: inbound on the 138 radial
    {.token = 40,  .value = -2.4},       // NAV 1 course deviation: 0.2 degrees
    {.token = 49,  .value = 846.0},      // NAV 1 signal: 18 NM of its 88
    {.token = 44,  .value = 0.0},        // no glideslope
    {.token = 41,  .value = 0.0},        // glideslope deviation
    {.token = 43,  .value = 1u},         // NAV 1 TO
    {.token = 54,  .value = 107.0},      // NAV 2 course, degrees: the radial it is on
    {.token = 50,  .value = 4.6},        // NAV 2 course deviation: 0.4 degrees
    {.token = 882, .value = 0.0},        // NAV 2 glideslope deviation
    {.token = 52,  .value = 2u},         // NAV 2 FROM
    {.token = 53,  .value = 0.0},        // NAV 2 station: a VOR, no localizer
    {.token = 58,  .value = 475.0},      // NAV 2 signal: 62 NM of its 88
    {.token = 59,  .value = 330.0},      // bearing to the NAV 2 station less the heading
    // Radios, frequencies as binary-coded decimal (the hundreds digit 1 implied)
    {.token = 24,  .value = 0x1280u},    // NAV 1 active 112.80
    {.token = 872, .value = 0x1570u},    // NAV 1 standby 115.70
    {.token = 27,  .value = 0x1355u},    // NAV 2 active 113.55
    {.token = 873, .value = 0x1680u},    // NAV 2 standby 116.80
    {.token = 23,  .value = 0x1890u},    // COMM 1 118.90
    {.token = 870, .value = 0x2475u},    // COMM 2 active 124.75
    {.token = 871, .value = 0x2190u},    // COMM 2 standby 121.90
    {.token = 38,  .value = 0x7000u},    // transponder code 7000
    // DME readings of NAV 1 and NAV 2, and the position its hold mode uses
    {.token = 31,  .value = 18.2},       // NAV 1 slant distance, nautical miles
    {.token = 32,  .value = 118.0},      // NAV 1 ground speed, knots
    {.token = 374, .value = 9.3},        // time to the station, minutes
    {.token = 35,  .value = 62.1},       // NAV 2 distance
    {.token = 36,  .value = 102.0},      // NAV 2 ground speed
    {.token = 71,  .value = latitude_to_token(53.05)},   // latitude, 53.05 N
    {.token = 72,  .value = longitude_to_token(-0.62)},  // longitude, 0.62 W
    // Switches and audio: day VFR cruise
    {.token = 740, .value = 1.0},        // avionics master on
    {.token = 10,  .value = 0.0},        // instrument lights off (daylight)
    {.token = 619, .value = 1.0},        // navigation lights on
    {.token = 11,  .value = 1.0},        // strobe switch WHITE ...
    {.token = 368, .value = 1.0},        // ... and the strobe light on
    {.token = 14,  .value = 0.0},        // landing light off
    {.token = 774, .value = 0u},         // pitot heat off
    {.token = 367, .value = 0.0},        // fuel pump off
    {.token = 877, .value = 1.0},        // NAV 1 audio on, to hear the station's ident
    {.token = 878, .value = 0.0},        // NAV 2 audio off
    {.token = 879, .value = 0.0},        // DME audio off
    {.token = 880, .value = 0.0},        // ADF audio off
    {.token = 881, .value = 1.0},        // marker sound on
    {.token = 354, .value = 0.0},        // no marker beacon
    // Flaps up
    {.token = 328, .value = 0.0},        // flap handle
    {.token = 329, .value = 0.0},        // flap position
};
// clang-format on

} // namespace

std::span<const TokenSetting> cruise_state() {
    return cruise;
}

std::vector<TokenSetting> cruise_motion(int frame) {
    const double t = frame / 18.0; // seconds
    auto wander = [t](double centre, double reach, double rate) {
        return centre + reach * std::sin(rate * t);
    };
    // clang-format off
    return {
        {.token = 61,  .value = wander(110.0, 1.5, 0.5)},   // airspeed, knots
        {.token = 74,  .value = wander(4500.0, 20.0, 0.1)}, // altitude, feet
        {.token = 556, .value = wander(0.0, 0.3, 0.7)},     // vertical speed, feet per second
        {.token = 78,  .value = wander(1.4, 0.4, 0.3)},     // pitch, degrees
        {.token = 80,  .value = wander(0.0, 2.0, 0.4)},     // bank, degrees
        {.token = 70,  .value = wander(0.0, 30.0, 0.4)},    // rate of turn
        {.token = 40,  .value = wander(-2.4, 5.0, 0.2)},    // NAV 1 deviation
        {.token = 700, .value = wander(2400.0, 15.0, 0.6)}, // engine speed, rpm
    };
    // clang-format on
}

} // namespace kav::bench
