#include "bench/sim/atmosphere.h"

#include <algorithm>
#include <cmath>

namespace kav::bench {
namespace {

constexpr double sea_level_temperature = 288.15;  // kelvin
constexpr double lapse_rate = 0.0065 * 0.3048;    // kelvin a foot
constexpr double tropopause = 11000.0 / 0.3048;   // feet
constexpr double tropopause_temperature = 216.65; // kelvin
constexpr double exponent = 5.25588;              // g / (R lapse) in the troposphere
constexpr double scale_height = 6341.62 / 0.3048; // R T / g above the tropopause, feet
constexpr double tropopause_pressure = 226.3206;  // hPa
constexpr double lowest_setting = 950.0, highest_setting = 1050.0;

double kelvin_at(double altitude) {
    return altitude < tropopause ? sea_level_temperature - lapse_rate * altitude
                                 : tropopause_temperature;
}

// The setting as the altimeter takes it: within the window's range, sea
// level's when it is no number.
double window_setting(double setting) {
    return std::isnan(setting) ? sea_level_pressure
                               : std::clamp(setting, lowest_setting, highest_setting);
}

} // namespace

double pressure_at(double altitude) {
    if (altitude < tropopause) {
        return sea_level_pressure * std::pow(kelvin_at(altitude) / sea_level_temperature, exponent);
    }
    return tropopause_pressure * std::exp(-(altitude - tropopause) / scale_height);
}

double temperature_at(double altitude) {
    return kelvin_at(altitude) - 273.15;
}

double density_ratio(double altitude) {
    return pressure_at(altitude) / sea_level_pressure * sea_level_temperature / kelvin_at(altitude);
}

double pressure_altitude(double pressure) {
    if (pressure > tropopause_pressure) {
        return (1.0 - std::pow(pressure / sea_level_pressure, 1.0 / exponent)) *
               sea_level_temperature / lapse_rate;
    }
    return tropopause - scale_height * std::log(pressure / tropopause_pressure);
}

double indicated_altitude(double altitude, double setting) {
    return pressure_altitude(pressure_at(altitude) * sea_level_pressure / window_setting(setting));
}

double altitude_indicated(double indicated, double setting) {
    return pressure_altitude(pressure_at(indicated) * window_setting(setting) / sea_level_pressure);
}

} // namespace kav::bench
