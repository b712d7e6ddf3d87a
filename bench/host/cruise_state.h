// The bench's built-in default simulator state: a trainer in cruise, every
// token a gauge of the module reads set to a plausible value (docs/simulator.md lists
// them).
#pragma once

#include "bench/host/token_dictionary.h"

#include <span>
#include <vector>

namespace kav::bench {

std::span<const TokenSetting> cruise_state();

// Frame `frame` (18 a second) of a steady cruise from that state: airspeed,
// altitude and vertical speed, pitch and bank, the rate of turn, the NAV 1
// deviation and the engine speed wander slowly, so that seven gauges move
// (airspeed, altimeter, vertical speed, attitude, turn coordinator, HSI,
// tachometer) and the others hold still.
std::vector<TokenSetting> cruise_motion(int frame);

} // namespace kav::bench
