// Binary-coded decimal frequencies, as the simulator's frequency tokens deliver
// them: the four low nibbles are the tens, units, tenths and hundredths digits
// of the frequency in MHz, the hundreds digit 1 implied (0x1130 is 111.30 MHz).
#pragma once

#include "module/gauge_unit.h"

#include <cstdint>

namespace kav {

// The digit held in nibble `index` (0 hundredths, 1 tenths, 2 units, 3 tens).
constexpr int bcd_digit(uint32_t bcd, int index) {
    return static_cast<int>((bcd >> (4 * index)) & 15);
}

// Writes the frequency as "1xx.xx"; a nibble above 9 is written as its number.
inline void write_bcd_frequency(StringElement& string, uint32_t bcd) {
    write_text(string, "1%d%d.%d%d", bcd_digit(bcd, 3), bcd_digit(bcd, 2), bcd_digit(bcd, 1),
               bcd_digit(bcd, 0));
}

} // namespace kav
