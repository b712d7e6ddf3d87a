// Radio tuning and transponder digits as real sets step them, on the tokens'
// BCD codings (four nibbles: tens, units, tenths and hundredths of MHz, the
// hundreds digit 1 implied; or the code's four digits).
#pragma once

#include <cstdint>

namespace kav::bench {

// A band of channels: whole MHz from `lowest_mhz` to `highest_mhz`, each split
// into channels `spacing_khz` apart.
struct Band {
    uint32_t lowest_mhz;
    uint32_t highest_mhz;
    uint32_t spacing_khz;
};

inline constexpr Band nav_band{.lowest_mhz = 108, .highest_mhz = 117, .spacing_khz = 50};
inline constexpr Band comm_band{.lowest_mhz = 118, .highest_mhz = 136, .spacing_khz = 25};

// One MHz up (+1) or down (-1), wrapping at both ends of the band; the channel
// within the MHz is kept. A frequency outside the band steps from its nearer end.
uint32_t step_megahertz(const Band& band, uint32_t frequency, int direction);

// One channel up or down within the MHz, wrapping from its last channel to
// its first and back, as the inner knob of a real set does. A frequency
// between channels steps from the channel below it.
uint32_t step_channel(const Band& band, uint32_t frequency, int direction);

// One digit of a transponder code up or down, wrapping 7 to 0 and 0 to 7;
// `digit` 3 is the thousands, 0 the units.
uint32_t step_code_digit(uint32_t code, int digit, int direction);

// The frequency a BCD coding stands for, in MHz: a 25 kHz channel shown .02
// or .07 is .025 or .075.
double frequency_mhz(uint32_t frequency);

// A course or bug one whole degree on from the figure its window or knob
// shows (the value truncated), wrapping at 360.
double step_whole_degrees(double degrees, int direction);

// The altimeter's window shows whole millibars: a step moves the shown figure
// by one, within 950 to 1050.
double step_millibars(double setting, int direction);

} // namespace kav::bench
