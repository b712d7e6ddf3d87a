/*
 * Records a live panel session so that it can be replayed. The constructor opens a CSV of token
 * values and one of events, and writes a scenario that plays the first and dumps the end. watch
 * hooks the recording to a panel: actions gather in a pending list until an update, when row
 * writes them with the token values. Events arrive separately through event, and a failed write
 * raises a fault.
 */
#include "bench/host/session_recording.h"

#include "bench/host/error.h"
#include "bench/host/flight_recording.h"
#include "bench/host/scenario.h"
#include "bench/host/text.h"
#include "bench/host/token_dictionary.h"

#include <cstring>

namespace kav::bench {
namespace {

// Rows written between flushes: a second of the panel.
constexpr uint64_t rows_per_flush = 18;

// Only the last extension is replaced: "flight.csv" with ".events.csv" gives "flight.events.csv".
std::filesystem::path beside(const std::filesystem::path& csv, const std::string& ending) {
    std::filesystem::path path = csv;
    path.replace_extension();
    return path.string() + ending;
}

std::ofstream opened(const std::filesystem::path& path) {
    // Binary mode keeps line ends the same on every platform, and an existing file is emptied.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        throw BenchError("cannot write " + path.string() + ": " + std::strerror(errno));
    }
    return file;
}

// Whether a coded value reads back in its natural form: every digit a digit
// of its coding, and nothing above the four digits.
bool natural(const TokenInfo& info, uint32_t value) {
    const uint32_t highest = info.form == TokenForm::squawk ? 7 : 9;
    for (int digit = 0; digit < 4; ++digit) {
        // Each digit takes four bits, lowest first. 0x1280 passes as a frequency, 0x128A fails on
        // its last digit, and 0x7800 fails as a squawk because its digits stop at 7.
        if ((value >> (4 * digit) & 0xF) > highest) {
            return false;
        }
    }
    return value <= 0xFFFF;
}

// A token's value as a recording's cell: its natural form, numbers exact,
// and a coding that no natural form holds in hex.
std::string cell(const TokenInfo& info, const TokenStore& tokens) {
    switch (info.form) {
    case TokenForm::bcd_frequency:
    case TokenForm::squawk:
        if (!natural(info, tokens.integer(info.token))) {
            return hex(tokens.integer(info.token));
        }
        return natural_token_value(info, tokens).get<std::string>();
    case TokenForm::integer:
        return std::to_string(tokens.integer(info.token));
    case TokenForm::latitude:
    case TokenForm::longitude: {
        const bool latitude = info.form == TokenForm::latitude;
        const double value = tokens.number(info.token);
        const double degrees = latitude ? latitude_from_token(value) : longitude_from_token(value);
        // The sign becomes a letter, so -33.5 degrees of latitude is written as 33.5 followed by
        // S; zero counts as north or east.
        return exact_number_text(std::abs(degrees)) +
               (latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E'));
    }
    case TokenForm::number:
        break;
    }
    return exact_number_text(tokens.number(info.token));
}

// Null gives an empty cell, and a string loses its JSON quotes. Text with a comma, quote or
// newline is quoted and its inner quotes doubled: a"b becomes "a""b".
std::string csv_text(const nlohmann::json& value) {
    const std::string text = value.is_null()     ? std::string()
                             : value.is_string() ? value.get<std::string>()
                                                 : value.dump();
    if (text.find_first_of(",\"\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

} // namespace

SessionRecording::SessionRecording(const std::filesystem::path& csv, const RecordedPanel& panel)
    : csv_path_(csv), events_path_(beside(csv, ".events.csv")), csv_(opened(csv)),
      events_(opened(events_path_)) {
    csv_ << actions_column;
    // The columns follow the dictionary's order, and row must write its cells in that same order.
    for (const TokenInfo& info : token_dictionary()) {
        csv_ << ',' << info.name;
    }
    csv_ << '\n';
    events_ << "n,time,from,id,name,value,known\n";
    const std::filesystem::path scenario_path = beside(csv, ".json");
    // An ordered object keeps the keys as written. The layout path is made absolute so that it
    // holds from any directory, while the CSV is named alone because it lies beside this file.
    nlohmann::ordered_json scenario = {
        {"panel", panel.layout ? std::filesystem::absolute(*panel.layout).string()
                               : std::string(default_panel_name)},
        {"simulator", "passive"},
        {"steps",
         {{{"play", csv.filename().string()}},
          {{"dump", {{"label", "the recording's end"}, {"tokens", true}}}}}}};
    if (!panel.gauges.empty()) {
        scenario["gauges"] = panel.gauges;
    }
    std::ofstream replay = opened(scenario_path);
    replay << scenario.dump(2) << '\n';
    // Closed before the check so that a failure while flushing is noticed too.
    replay.close();
    check(replay, scenario_path);
    check(csv_, csv_path_);
    check(events_, events_path_);
}

// Both callbacks hold this object's address, so it must stay in place for as long as the panel may
// call them.
void SessionRecording::watch(Panel& panel) {
    panel.watch_actions([this](const PanelAction& action) { pending_.push_back(action); });
    panel.watch_updates([this](const TokenStore& tokens) { row(tokens); });
}

void SessionRecording::row(const TokenStore& tokens) {
    std::string actions;
    for (const PanelAction& action : pending_) {
        if (!actions.empty()) {
            actions += ';';
        }
        actions += action_text(action);
    }
    // Cleared once joined, so each action appears on one row only.
    pending_.clear();
    csv_ << actions;
    // A value as the row before has it is left empty: the cell holds it.
    const std::span<const TokenInfo> dictionary = token_dictionary();
    previous_.resize(dictionary.size());
    for (std::size_t column = 0; column < dictionary.size(); ++column) {
        std::string value = cell(dictionary[column], tokens);
        // The first row is written in full. After that, 120, 120, 121 becomes 120, an empty cell
        // and 121; the full value is kept below either way, for the next comparison.
        csv_ << ',' << (rows_ > 0 && value == previous_[column] ? std::string() : value);
        previous_[column] = std::move(value);
    }
    csv_ << '\n';
    if (++rows_ % rows_per_flush == 0) {
        csv_.flush();
        events_.flush();
    }
    check(csv_, csv_path_);
}

void SessionRecording::event(const nlohmann::json& row) {
    if (!row.contains("id")) {
        return; // a note, not an event
    }
    // The row is constant, so reading a key it lacks is undefined: one with an id must also have
    // the other six.
    events_ << row["n"] << ',' << csv_text(row["t"]) << ',' << csv_text(row["g"]) << ','
            << csv_text(row["id"]) << ',' << csv_text(row["name"]) << ',' << row["v"] << ','
            << row["known"] << '\n';
    check(events_, events_path_);
}

void SessionRecording::check(std::ofstream& file, const std::filesystem::path& path) const {
    // A stream stays failed until cleared, so an earlier failed write is still caught here.
    if (!file) {
        throw BenchError("cannot write " + path.string() + ": " + std::strerror(errno));
    }
}

} // namespace kav::bench
