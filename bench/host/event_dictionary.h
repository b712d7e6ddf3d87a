// The key events the module can send, one row each: a name, the value it
// carries and its effect on the simulator's tokens, as the bench's simulator
// gives it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kav::bench {

struct EventInfo {
    uint32_t id;
    const char* name;   // snake case
    const char* value;  // what the value sent with it carries
    const char* effect; // on the tokens; "none" for the events the simulator ignores, and why
};

// Every row, in id order.
std::span<const EventInfo> event_dictionary();

// The row of an event id; nullptr for an id the module never sends.
const EventInfo* find_event(uint32_t id);
// The row of an event's name; nullptr when no event has it.
const EventInfo* find_event(std::string_view name);

} // namespace kav::bench
