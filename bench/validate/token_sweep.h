// Values a simulator really sends a token, spread over the range the token
// dictionary gives it, for sweeping each token through its range.
#pragma once

#include "bench/host/token_dictionary.h"

#include <string>
#include <vector>

namespace kav::bench {

struct SweptValue {
    TokenValue value;
    std::string text; // in the token's natural form, for a message
};

// About `steps` + 1 values from the bottom of the token's range to its top,
// evenly spaced in the token's natural unit (MHz for a frequency, codes for
// the transponder, degrees for a position) and held as the token holds them:
// "A to B" at every step, both of "A or B"; an open range ("0 and up",
// "-1 (no reading), 0 and up", "any") at its named values and at 1, 2 and 5
// times each power of ten up to a million past its start (both ways for
// "any"). Throws BenchError for a range the dictionary gives in no such form.
std::vector<SweptValue> range_sweep(const TokenInfo& info, int steps);

} // namespace kav::bench
