// What the radio heads share: the frequency window's text, shown with power.
#pragma once

#include "module/frequency.h"
#include "module/gauge_unit.h"
#include "module/shared_state.h"

namespace kav {

// The window's BCD frequency (1xx.xx MHz as an integer, first variable); the
// text is blank without power.
inline double KAV_CALLBACK radio_frequency_text(Element* element) {
    StringElement& string = element_as<StringElement>(element);
    const uint32_t bcd = integer(string.variables[0]);
    if (avionics_powered()) {
        write_bcd_frequency(string, bcd);
    } else {
        clear_text(string);
    }
    return bcd;
}

} // namespace kav
