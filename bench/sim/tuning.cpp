/*
 * Does the arithmetic behind the tuning knobs. Frequencies are decoded from four BCD digits,
 * changed as MHz and kHz, and encoded again, with the leading 1 of the MHz implied. Knobs wrap
 * around at their ends, except the barometric setting, which stops.
 */
#include "bench/sim/tuning.h"

#include "model/numeric.h"

#include <algorithm>
#include <cmath>

namespace kav::bench {
namespace {

constexpr uint32_t nibble(uint32_t value, int index) {
    return (value >> (4 * index)) & 0xF;
}

// A frequency's whole MHz and its kHz within the MHz. The hundredths digit
// shows 25 kHz channels truncated: .02 is .025, .07 is .075.
struct Tuned {
    int mhz;
    uint32_t khz;
};

// 0x1797 gives 117 MHz and 970 kHz, and the final 7 adds 5 to make 975.
Tuned decode(uint32_t frequency) {
    uint32_t hundredths = nibble(frequency, 0);
    uint32_t khz = nibble(frequency, 1) * 100 + hundredths * 10;
    if (hundredths == 2 || hundredths == 7) {
        khz += 5;
    }
    return {.mhz = static_cast<int>(100 + nibble(frequency, 3) * 10 + nibble(frequency, 2)),
            .khz = khz};
}

// Division drops the odd 5 kHz, which decode restores: 975 is stored as 97.
uint32_t encode(Tuned tuned) {
    uint32_t tens_units = static_cast<uint32_t>(tuned.mhz - 100);
    return (tens_units / 10) << 12 | (tens_units % 10) << 8 | (tuned.khz / 100) << 4 |
           (tuned.khz % 100) / 10;
}

constexpr double lowest_setting = 950.0, highest_setting = 1050.0; // millibars

// C++ remainders keep the sign, so the count is added back: -1 of 8 becomes 7.
int wrap(int value, int count) {
    return ((value % count) + count) % count;
}

} // namespace

uint32_t step_megahertz(const Band& band, uint32_t frequency, int direction) {
    Tuned tuned = decode(frequency);
    const int lowest = static_cast<int>(band.lowest_mhz);
    const int count = static_cast<int>(band.highest_mhz - band.lowest_mhz) + 1;
    // An out-of-band frequency is first pulled to the nearest end.
    int index = std::clamp(tuned.mhz, lowest, lowest + count - 1) - lowest;
    tuned.mhz = lowest + wrap(index + direction, count);
    // Rounds down onto the band's channel grid.
    tuned.khz -= tuned.khz % band.spacing_khz;
    return encode(tuned);
}

uint32_t step_channel(const Band& band, uint32_t frequency, int direction) {
    Tuned tuned = decode(frequency);
    const int channels = static_cast<int>(1000 / band.spacing_khz);
    int channel = std::min(static_cast<int>(tuned.khz / band.spacing_khz), channels - 1);
    tuned.khz = static_cast<uint32_t>(wrap(channel + direction, channels)) * band.spacing_khz;
    return encode(tuned);
}

uint32_t step_code_digit(uint32_t code, int digit, int direction) {
    // A digit of 8 or 9 counts as 7, so stepping it up gives 0.
    uint32_t value = std::min(nibble(code, digit), 7u);
    uint32_t stepped = static_cast<uint32_t>(wrap(static_cast<int>(value) + direction, 8));
    uint32_t mask = 0xFu << (4 * digit);
    return (code & ~mask) | stepped << (4 * digit);
}

double frequency_mhz(uint32_t frequency) {
    const Tuned tuned = decode(frequency);
    return tuned.mhz + tuned.khz / 1000.0;
}

double step_whole_degrees(double degrees, int direction) {
    // The 64-bit type keeps the addition below from overflowing.
    const int64_t whole = truncate_to_int32(degrees);
    return static_cast<double>(((whole + direction) % 360 + 360) % 360);
}

// 1013.25 steps up to 1014 and down to 1012.
double step_millibars(double setting, int direction) {
    return std::clamp(std::trunc(setting) + direction, lowest_setting, highest_setting);
}

} // namespace kav::bench
