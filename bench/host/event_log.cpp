/*
 * Keeps the newest events in a queue of bounded length, while a running count gives each its
 * number.
 */
#include "bench/host/event_log.h"

#include <algorithm>

namespace kav::bench {

void EventLog::add(const SentEvent& event) {
    if (events_.size() == capacity_) {
        events_.pop_front();
    }
    events_.push_back(event);
    ++count_;
}

std::vector<SentEvent> EventLog::since(uint64_t first) const {
    // With 10 counted and 4 kept, the oldest is number 6, so since(8) skips 2.
    const uint64_t oldest_kept = count_ - events_.size();
    const uint64_t skip =
        first > oldest_kept ? std::min<uint64_t>(first - oldest_kept, events_.size()) : 0;
    return {events_.begin() + static_cast<std::ptrdiff_t>(skip), events_.end()};
}

} // namespace kav::bench
