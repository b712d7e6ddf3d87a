// FlightGear's state as the kavbench protocol carries it (Protocol/kavbench.xml,
// FlightGear's generic protocol): one line a frame, the mark "kavbench1" and
// then a number for each property below, separated by commas. Each row turns
// the values of its properties into one token, in the token's unit and coding.
#pragma once

#include "bench/host/token_dictionary.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kav::bench::flightgear {

// The token's value from the values of the row's properties, in their order.
using Conversion = TokenValue (*)(std::span<const double> values);

struct FeedRow {
    uint32_t token;
    std::array<const char*, 6> properties; // FlightGear's property paths; the unused ones null
    const char* conversion;                // what the conversion does, in words
    Conversion convert;
};

// Every row, the simulation time first.
std::span<const FeedRow> feed_rows();

// The properties a line carries, in its order: each row's in the order they
// first appear. The protocol file lists exactly these.
std::span<const std::string> feed_properties();

// The tokens the feed sets, in row order.
std::vector<uint32_t> fed_tokens();

// What a line starts with, and the most bytes one may have.
inline constexpr std::string_view line_mark = "kavbench1";
inline constexpr std::size_t max_line_bytes = 4096;

// A line's values, by property in feed_properties' order.
struct FeedLine {
    std::vector<double> values;
    // FlightGear's simulation time, in seconds.
    double time() const { return values.front(); }
};

// Parses one line as FlightGear sends it (a trailing line break allowed).
// Throws BenchError saying what is wrong with it.
FeedLine parse_feed_line(std::string_view text);

// The row's token value from a line.
TokenValue feed_value(const FeedRow& row, const FeedLine& line);

// Every row's token from the line, in row order.
std::vector<TokenSetting> feed_settings(const FeedLine& line);

} // namespace kav::bench::flightgear
