// The values a simulator should never send and a module must survive: every
// double that breaks arithmetic or a conversion, and every 32-bit pattern that
// breaks a decoder.
#pragma once

#include "bench/host/token_store.h"

#include <cstddef>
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

// "NaN", "-0", "1.7976931348623157e+308": a value as a fault names it (an
// integer is named by hex()).
std::string describe_number(double value);

// How many hostile values a token's kind has: integers for integer tokens,
// numbers for the others.
std::size_t hostile_count(uint32_t token);

// Sets `token` to hostile value `index` of its kind, counted round the list;
// returns "TOKEN = VALUE", as a fault names it.
std::string set_hostile(TokenStore& tokens, uint32_t token, std::size_t index);

} // namespace kav::bench
