// The bench's built-in default simulator state: a trainer in cruise, every
// token a gauge of the module reads set to a plausible value (README.md lists
// them).
#pragma once

#include "bench/host/token_dictionary.h"

#include <span>

namespace kav::bench {

std::span<const TokenSetting> cruise_state();

} // namespace kav::bench
