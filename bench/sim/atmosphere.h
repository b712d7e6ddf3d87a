// The International Standard Atmosphere (ICAO), in the units the cockpit
// reads: feet, hectopascals (millibars), degrees Celsius. The troposphere's
// lapse of 1.98 degrees a thousand feet to 36,089 ft, then the isothermal
// layer at -56.5 degrees, taken on above it too.
#pragma once

namespace kav::bench {

inline constexpr double sea_level_pressure = 1013.25; // hPa
inline constexpr double inches_of_mercury = 33.8639;  // hPa per inch

// The pressure, temperature and density (relative to sea level's) at a
// pressure altitude in feet.
double pressure_at(double altitude);
double temperature_at(double altitude);
double density_ratio(double altitude);

// The pressure altitude at which the pressure is `pressure` hPa.
double pressure_altitude(double pressure);

// What an altimeter set to `setting` hPa reads at a pressure altitude: the
// height in the standard atmosphere above the level where the pressure is
// the setting, scaled so that the setting is sea level's (about 27 ft a
// millibar near sea level). The setting is taken within the window's 950 to
// 1050.
double indicated_altitude(double altitude, double setting);
// The pressure altitude at which an altimeter set to `setting` reads
// `indicated`.
double altitude_indicated(double indicated, double setting);

} // namespace kav::bench
