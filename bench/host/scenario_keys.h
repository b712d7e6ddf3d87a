// The keys of a scenario file: a table for each kind of object in it, each
// key with the value it takes and what it does. The parser refuses a key its
// object's table lacks, and `kavbench help scenario` prints the tables, so
// that what is read and what is documented are one.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kav::bench {

struct ScenarioKey {
    std::string_view key;
    std::string_view value;   // what it takes, as a scenario writes it
    std::string_view meaning; // what it does
};

struct ScenarioObject {
    std::string_view noun;  // "a fly step", as a fault names it
    std::string_view title; // where it stands in a scenario
    std::span<const ScenarioKey> keys;

    bool has(std::string_view key) const;
    // "heading, to, speed, altitude, climb, slip and seconds", but `except`.
    std::string key_list(std::string_view except = {}) const;
};

// The objects, each in its own table.
extern const ScenarioObject scenario_document; // the file's own object
extern const ScenarioObject scenario_step;     // a step: exactly one of its keys, with "at"
extern const ScenarioObject mouse_point;       // where press and click act
extern const ScenarioObject fly_order;         // a fly step's
extern const ScenarioObject ramp_order;        // a ramp step's
extern const ScenarioObject dump_order;        // a dump step's, as an object

// Every table above, in the order the reference gives them.
std::span<const ScenarioObject* const> scenario_objects();

// The key beside a step's own that times it.
inline constexpr std::string_view step_time_key = "at";

// Every table, in Markdown (`kavbench help scenario --markdown`, the reference
// in docs/) or as plain text.
std::string scenario_keys_markdown();
std::string scenario_keys_text();

} // namespace kav::bench
