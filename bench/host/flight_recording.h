// Recorded flight data for a scenario to play: a CSV file whose header names
// tokens, a row of values before each panel update, or rows at the times of a
// "time" column with the values between them interpolated.
#pragma once

#include "bench/host/panel_action.h"
#include "bench/host/token_dictionary.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

struct FlightRecording {
    std::string source;           // the file name, in messages
    std::vector<uint32_t> tokens; // by column, the time column left out
    std::vector<double> times;    // seconds, rising, one per row; empty: a row per update
    std::vector<std::vector<TokenValue>> rows; // each a value per token, in its natural form
    // By row, what is done on the panel before the row's values are set (an
    // "actions" column, as a recorded session writes it); empty: no column.
    std::vector<std::vector<PanelAction>> actions{};
    std::vector<std::string> warnings{}; // "SOURCE:LINE: WARNING", found while reading
};

// The most rows a recording holds, its most columns, and the longest it plays,
// in seconds.
inline constexpr std::size_t max_recording_rows = 1'000'000;
inline constexpr std::size_t max_recording_columns = 1024;
inline constexpr double max_recording_seconds = 86400;

// The column of a recording that holds, in each row, the actions done on the
// panel before that row's update, separated by ';' ("press 3 872 111;release").
inline constexpr std::string_view actions_column = "actions";

// Parses the text of a recording:
//   # comment lines and blank lines are skipped
//   time,airspeed,altitude,24        the header: token names or numbers, and
//   0,110,4500,112.80                optionally one "time" column (seconds)
//   0.5,111,4510,112.80
// Values take their token's natural form ("112.80" for a BCD frequency).
// Throws BenchError "SOURCE:LINE: FAULT".
FlightRecording parse_flight_recording(std::string_view text, const std::string& source);
// Reads the file, of at most `max_bytes`, and parses it.
FlightRecording load_flight_recording(const std::filesystem::path& path, std::size_t max_bytes);

// How many panel updates playing the recording takes: one per row, or, with a
// time column, one every update period from the first row's time up to the
// last row's.
std::size_t playback_updates(const FlightRecording& recording);

// What playback sets before its update number `update` (from 0): that row;
// with a time column, each value at the update's time, numbers interpolated
// linearly between the rows about it and others (integers, hex) held from the
// row at or before it.
std::vector<TokenSetting> playback_settings(const FlightRecording& recording, std::size_t update);

// What playback does on the panel before update number `update`, before its
// settings: that row's actions (none without an actions column).
std::span<const PanelAction> playback_actions(const FlightRecording& recording, std::size_t update);

} // namespace kav::bench
