// The module's key events as commands on FlightGear's property interface: one
// row an event, each setting the properties a real set's knob or switch would
// move, to the value the bench's own simulator would give the token.
#pragma once

#include "bench/flightgear/feed_table.h"
#include "bench/host/token_store.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kav::bench::flightgear {

// One property set: to `value`, as the property interface takes it ("set
// PROPERTY VALUE"), `delay` seconds after the event. `shown` is the token
// the setting comes back in, with the value it will read then: the panel
// shows it at once.
struct Assignment {
    std::string property;
    std::string value;
    std::optional<TokenSetting> shown{};
    double delay = 0;
};

// What the commands keep between events: switches FlightGear's line does not
// carry, or does not tell apart.
struct CommandMemory {
    bool dme_audio[2] = {false, false}; // two channels on FlightGear's one DME audio switch
    bool gps_navigation = false;        // NAV 1 slaved to the GPS
    bool generator = true;              // the alternator's switch, as FlightGear starts
};

// What a command is given: the tokens as the panel shows them, the event's
// value, FlightGear's latest line (null before the first) and the memory.
struct CommandInput {
    const TokenStore& tokens;
    uint32_t value;
    const FeedLine* line;
    CommandMemory& memory;
};

using Command = std::vector<Assignment> (*)(const CommandInput& input);

struct CommandRow {
    uint32_t event;
    const char* what; // the properties it sets and how, in words
    Command command;
};

// Every row, in event order.
std::span<const CommandRow> command_rows();
// The row of an event, or nullptr when FlightGear has no counterpart for it.
const CommandRow* find_command(uint32_t event);

} // namespace kav::bench::flightgear
