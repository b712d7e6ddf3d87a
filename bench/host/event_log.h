// Key events as the bench keeps them: numbered from 0 in the order they came,
// the last few thousand kept and the rest counted, so that a long hold or a
// long run costs no more memory than a short one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace kav::bench {

struct SentEvent {
    uint32_t id;
    uint32_t value;
    bool operator==(const SentEvent&) const = default;
};

class EventLog {
  public:
    explicit EventLog(std::size_t capacity) : capacity_(capacity) {}

    void add(const SentEvent& event);
    // How many have come, kept or not.
    uint64_t count() const { return count_; }
    // The kept events numbered `first` and later, oldest first.
    std::vector<SentEvent> since(uint64_t first) const;
    // Every kept event, oldest first.
    std::vector<SentEvent> kept() const { return {events_.begin(), events_.end()}; }
    // Forgets the kept events; the numbering goes on.
    void clear() { events_.clear(); }

  private:
    std::size_t capacity_;
    std::deque<SentEvent> events_; // the last capacity_ that came
    uint64_t count_ = 0;
};

} // namespace kav::bench
