// The values a simulator should never send and a module must survive: every
// double that breaks arithmetic or a conversion, and every 32-bit pattern that
// breaks a decoder.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kav::bench {

// NaNs, infinities, both zeros, the largest and smallest normal doubles,
// denormals, the edges of the 32-bit and 64-bit integer ranges and a few
// ordinary values at the edges of dials.
std::span<const double> hostile_numbers();

// For integer tokens: the 32-bit edges, and BCD frequencies with a nibble
// above 9 in every place.
std::span<const uint32_t> hostile_integers();

// "NaN", "-0", "1.79769e+308", "0xFFFFFFFF": a value as a fault names it.
std::string describe_number(double value);
std::string describe_integer(uint32_t value);

} // namespace kav::bench
