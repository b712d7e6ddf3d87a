// How the host repeats a rectangle that repeats while it is held: the press
// acts once; held, the rectangle acts again after a delay and then at a
// steady rate, as a desktop's keys and scroll arrows repeat.
#pragma once

#include <cstdint>

namespace kav::bench {

struct RepeatTiming {
    // About what desktop hosts use: a tap steps a knob once, a hold turns it
    // on after a short pause at a pace the eye can follow.
    static constexpr double default_delay = 0.4; // seconds
    static constexpr double default_rate = 8;    // repeats a second
    // What a command line or a request may ask for: a delay from one update
    // to a few seconds, a rate up to the host's update rate.
    static constexpr double shortest_delay = 0.05;
    static constexpr double longest_delay = 5;
    static constexpr double lowest_rate = 1;
    static constexpr double highest_rate = 18;

    double delay = default_delay; // from the press to the first repeat
    double rate = default_rate;   // repeats a second from then on

    // The repeats due once the press has been held `seconds`, the press
    // itself not counted: none before the delay, one at it, then one every
    // 1/rate seconds.
    uint64_t due_after(double seconds) const;
};

} // namespace kav::bench
