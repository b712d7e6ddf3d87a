// The tokens the simulator reads and writes, by their names in the token
// dictionary (kavbench tokens gives each one's unit and meaning).
#pragma once

#include <cstdint>

namespace kav::bench::token {

// Listed in ascending order of number, which makes a duplicate easy to spot.
inline constexpr uint32_t instrument_lights = 10;
// Set by its own on and off events and separate from strobe_light, the one electrical_load counts.
inline constexpr uint32_t strobe_switch = 11;
inline constexpr uint32_t landing_light = 14;
// COMM 1 is tuned in place: its events step this frequency directly, while COMM 2 and the NAV sets
// step a standby and swap it in.
inline constexpr uint32_t comm1_frequency = 23;
inline constexpr uint32_t nav1_active_frequency = 24;
inline constexpr uint32_t nav2_active_frequency = 27;
// Reads -1 when there is no distance, as does the speed below.
inline constexpr uint32_t dme1_distance = 31;
// Knots without a sign, so it doesn't tell closing from receding.
inline constexpr uint32_t dme1_speed = 32;
inline constexpr uint32_t dme2_distance = 35;
inline constexpr uint32_t dme2_speed = 36;
inline constexpr uint32_t transponder_code = 38;
// Runs from -127 to 127 with the sign opposite to NAV 2's.
inline constexpr uint32_t nav1_course_deviation = 40;
inline constexpr uint32_t nav1_glideslope_deviation = 41;
inline constexpr uint32_t nav1_to_from = 43;
// Tells a centred glideslope from one not received; both read 0 in the deviation.
inline constexpr uint32_t nav1_glideslope_received = 44;
inline constexpr uint32_t nav1_course = 45;
inline constexpr uint32_t nav1_signal = 49;
inline constexpr uint32_t nav2_course_deviation = 50;
inline constexpr uint32_t nav2_to_from = 52;
inline constexpr uint32_t nav2_localizer = 53;
inline constexpr uint32_t nav2_course = 54;
inline constexpr uint32_t nav2_signal = 58;
// Degrees relative to the heading, and 0 without a reading.
inline constexpr uint32_t nav2_relative_bearing = 59;
inline constexpr uint32_t airspeed = 61;
inline constexpr uint32_t turn_ball = 69;
inline constexpr uint32_t turn_rate = 70;
inline constexpr uint32_t latitude = 71;
inline constexpr uint32_t longitude = 72;
inline constexpr uint32_t altitude = 74;
inline constexpr uint32_t barometric_setting = 75;
inline constexpr uint32_t pitch = 78;
inline constexpr uint32_t bank = 80;
inline constexpr uint32_t heading = 81;
inline constexpr uint32_t fuel_left = 291;
inline constexpr uint32_t fuel_right = 297;
// Where the flaps are told to go; flap_position follows while the battery is on.
inline constexpr uint32_t flap_handle = 328;
inline constexpr uint32_t flap_position = 329;
inline constexpr uint32_t outside_air_temperature = 341;
inline constexpr uint32_t acceleration = 351;
// 0 for none, then 1 outer, 2 middle, 3 inner.
inline constexpr uint32_t marker_beacon = 354;
inline constexpr uint32_t fuel_pump = 367;
inline constexpr uint32_t strobe_light = 368;
// Minutes to the station of the selected DME receiver, or -1 when it isn't closing.
inline constexpr uint32_t dme_time = 374;
inline constexpr uint32_t manifold_pressure = 391;
inline constexpr uint32_t cylinder_head_temperature = 415;
inline constexpr uint32_t oil_temperature = 416;
inline constexpr uint32_t oil_pressure = 418;
inline constexpr uint32_t fuel_flow = 421;
inline constexpr uint32_t fuel_pressure = 425;
inline constexpr uint32_t vertical_speed = 556;
inline constexpr uint32_t simulation_time = 557;
inline constexpr uint32_t exhaust_gas_temperature = 567;
inline constexpr uint32_t recorded_maximum_g = 605;
inline constexpr uint32_t recorded_minimum_g = 606;
inline constexpr uint32_t nav_lights = 619;
inline constexpr uint32_t engine_rpm = 700;
// Exactly 1 means on. A value set by hand moves the switches behind it at the next update.
inline constexpr uint32_t avionics_master = 740;
inline constexpr uint32_t bus_voltage = 759;
inline constexpr uint32_t battery_current = 760;
inline constexpr uint32_t pitot_heat = 774;
inline constexpr uint32_t heading_bug = 855;
inline constexpr uint32_t comm2_active_frequency = 870;
inline constexpr uint32_t comm2_standby_frequency = 871;
inline constexpr uint32_t nav1_standby_frequency = 872;
inline constexpr uint32_t nav2_standby_frequency = 873;
inline constexpr uint32_t nav1_audio = 877;
inline constexpr uint32_t nav2_audio = 878;
inline constexpr uint32_t dme_audio = 879;
inline constexpr uint32_t adf_audio = 880;
inline constexpr uint32_t marker_audio = 881;
inline constexpr uint32_t nav2_glideslope_deviation = 882;

// The simulator's own tokens, beyond the module's: read by no gauge, set by
// scenarios and the live view to drive the simulator.
inline constexpr uint32_t throttle = 4096;
inline constexpr uint32_t mixture = 4097;
// The magneto position, 0 to 3, kept in step with the magneto events.
inline constexpr uint32_t ignition_key = 4098;
inline constexpr uint32_t true_altitude = 4099;

} // namespace kav::bench::token
