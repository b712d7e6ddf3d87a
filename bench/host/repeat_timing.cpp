#include "bench/host/repeat_timing.h"

#include <algorithm>
#include <cmath>

namespace kav::bench {

uint64_t RepeatTiming::due_after(double seconds) const {
    // Held times are counted in updates (n/18 s) or read off a clock: a
    // repeat due at exactly such a time is not lost to its last bit.
    constexpr double tolerance = 1e-9;
    const double since_delay = seconds - delay + tolerance;
    if (!(since_delay >= 0)) {
        return 0;
    }
    // Past a few million years of holding, the count stops growing.
    constexpr double most_repeats = 1e15;
    return static_cast<uint64_t>(std::floor(std::min(since_delay * rate, most_repeats))) + 1;
}

} // namespace kav::bench
