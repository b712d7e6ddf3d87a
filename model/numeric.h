// Conversions that are defined for every double.
#pragma once

#include <cstdint>
#include <limits>

namespace kav {

// Truncates toward zero to a 32-bit integer. A plain cast is undefined for NaN
// and for values outside the 32-bit range; here NaN gives 0 and everything out
// of range, infinities included, saturates to the nearest end of the range.
constexpr int32_t truncate_to_int32(double value) {
    if (value != value) {
        return 0;
    }
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

} // namespace kav
