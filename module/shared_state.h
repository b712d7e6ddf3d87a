// The two module state values that more than one gauge reads. Both live while
// the library is loaded and are never reset.
#pragma once

#include <cstdint>

namespace kav {

// 1 while the avionics master is on. Written by the switch panel only; the
// radios, the DME, the GPS annunciators, the audio selector and the
// transponder go dark unless it is exactly 1 (avionics_powered).
extern int32_t avionics_power;

// Whether the radios and displays have power.
inline bool avionics_powered() {
    return avionics_power == 1;
}

// The DME selector: 0 OFF, 1 N1, 2 HLD, 3 N2. Written by the DME, read by the
// audio selector.
extern uint32_t dme_mode;

namespace dme_modes {
inline constexpr uint32_t off = 0;
inline constexpr uint32_t n1 = 1;
inline constexpr uint32_t hold = 2;
inline constexpr uint32_t n2 = 3;
} // namespace dme_modes

} // namespace kav
