/*
 * Turns the text of a recording into columns of tokens and rows of values, then answers what to
 * set and do at a given update. Parsing goes line by line: the first line that is neither blank
 * nor a comment fixes what the columns mean, and later ones are read against it. Playback has two
 * modes, chosen by whether times were recorded: one row an update, or values taken at the update's
 * time. It relies on what parsing enforced, above all rising times and a value per token in each
 * row.
 */
#include "bench/host/flight_recording.h"

#include "bench/host/error.h"
#include "bench/host/input.h"
#include "bench/host/panel.h"
#include "bench/host/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace kav::bench {
namespace {

// Matched exactly, so "Time" is looked up as a token's name instead.
constexpr std::string_view time_column = "time";

// The result is a view into the argument's text and lives no longer than it. Taking off \r lets
// lines ending in \r\n parse like others. Blank text returns early, because substr from npos would
// throw.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A spreadsheet's byte-order mark, which it may write before the header.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Good for one parse: the result is moved out at the end, and the line count and header state are
// not reset.
class RecordingParser {
  public:
    explicit RecordingParser(const std::string& source) { recording_.source = source; }

    FlightRecording parse(std::string_view text) {
        if (text.starts_with(byte_order_mark)) {
            text.remove_prefix(byte_order_mark.size());
        }
        for_each_line(text, [this](std::string_view whole) {
            // Counted before blank and comment lines are dropped, so that messages give the line
            // an editor shows.
            ++line_;
            const std::string_view line = trimmed(whole);
            // A blank line is never a row, even with a single column; there, a held value is
            // written as "" in quotes.
            if (!line.empty() && !line.starts_with('#')) {
                if (!header_read_) {
                    header(cells(line));
                } else {
                    row(cells(line));
                }
            }
        });
        if (!header_read_) {
            throw BenchError(recording_.source +
                             ": no header line naming tokens (\"time,airspeed,altitude\")");
        }
        if (recording_.rows.empty()) {
            throw BenchError(recording_.source + ": no rows after the header");
        }
        // The move is spelled out because returning a member would otherwise copy all the rows.
        return std::move(recording_);
    }

  private:
    [[noreturn]] void fail(const std::string& fault) const {
        throw BenchError(recording_.source + ":" + std::to_string(line_) + ": " + fault);
    }

    // The cells of a line: separated by commas, spaces round them ignored. A
    // cell in double quotes may hold commas, and "" in it stands for a quote.
    std::vector<std::string> cells(std::string_view line) const {
        std::vector<std::string> found;
        std::size_t at = 0;
        while (true) {
            // Is npos when nothing but blanks is left, as after a trailing comma. The clamps below
            // turn that into an empty cell, so "0,," gives three cells.
            const std::size_t start = line.find_first_not_of(" \t", at);
            std::string cell;
            if (start != std::string_view::npos && line[start] == '"') {
                std::size_t end = start + 1;
                for (;; ++end) {
                    if (end >= line.size()) {
                        fail(column_place(found.size()) + ": a quote that is not closed");
                    }
                    if (line[end] == '"') {
                        // Looks one character ahead to tell a doubled quote from the closing one:
                        // "a ""b"", c" in quotes reads as a "b", c. Blanks inside the quotes are
                        // kept.
                        if (end + 1 < line.size() && line[end + 1] == '"') {
                            cell += '"';
                            ++end;
                            continue;
                        }
                        break;
                    }
                    cell += line[end];
                }
                at = line.find_first_not_of(" \t", end + 1);
                if (at != std::string_view::npos && line[at] != ',') {
                    fail(column_place(found.size()) + ": text after the closing quote");
                }
            } else {
                at = line.find(',', std::min(at, line.size()));
                cell =
                    trimmed(line.substr(std::min(start, line.size()),
                                        std::min(at, line.size()) - std::min(start, line.size())));
            }
            found.push_back(std::move(cell));
            if (at == std::string_view::npos) {
                return found;
            }
            ++at;
        }
    }

    // Columns count from 1 in messages, so index 0 reads "column 1".
    static std::string column_place(std::size_t column) {
        return "column " + std::to_string(column + 1);
    }

    // Sorts the columns into time, actions and tokens. For time,airspeed,altitude the tokens are
    // airspeed and altitude and token_columns_ is 1, 2; the two lists grow together, and row()
    // pairs them by index.
    void header(const std::vector<std::string>& names) {
        header_read_ = true;
        columns_ = names.size();
        if (columns_ > max_recording_columns) {
            fail(std::to_string(columns_) + " columns; a recording has at most " +
                 std::to_string(max_recording_columns));
        }
        for (std::size_t column = 0; column < names.size(); ++column) {
            const std::string_view name = names[column];
            if (name == time_column) {
                if (time_index_) {
                    fail(column_place(column) + ": a second \"time\" column");
                }
                time_index_ = column;
                continue;
            }
            if (name == actions_column) {
                if (actions_index_) {
                    fail(column_place(column) + ": a second \"actions\" column");
                }
                actions_index_ = column;
                continue;
            }
            if (name.empty()) {
                fail(column_place(column) + " has no name");
            }
            const std::optional<uint32_t> token = token_from_key(name);
            if (!token) {
                fail(column_place(column) + ": " + excerpt(name) +
                     " is not a number nor a token's name (kavbench tokens lists them)");
            }
            // Compares numbers, not spellings, so a token given once by name and once by number is
            // caught.
            if (std::ranges::find(recording_.tokens, *token) != recording_.tokens.end()) {
                fail(column_place(column) + ": token " + std::to_string(*token) +
                     " has a column already");
            }
            // A warning rather than a fault: the column is still read and played, and row() copes
            // with having no entry for it.
            if (find_token(*token) == nullptr) {
                recording_.warnings.push_back(recording_.source + ":" + std::to_string(line_) +
                                              ": " + column_place(column) + ": token " +
                                              std::to_string(*token) + " is read by no gauge");
            }
            recording_.tokens.push_back(*token);
            token_columns_.push_back(column);
        }
        if (recording_.tokens.empty()) {
            fail("the header names no token");
        }
        // Tested after the loop because the two columns may come in either order. Actions are
        // looked up by update number, which equals the row number only when there are no times.
        if (time_index_ && actions_index_) {
            fail("an \"actions\" column is played a row an update: a recording with one has no "
                 "\"time\" column");
        }
    }

    void row(const std::vector<std::string>& values) {
        if (values.size() != columns_) {
            fail(std::to_string(values.size()) + " cells; the header names " +
                 std::to_string(columns_) + " columns");
        }
        // Tested before the row is added, so exactly max_recording_rows are accepted.
        if (recording_.rows.size() == max_recording_rows) {
            fail("more than " + std::to_string(max_recording_rows) + " rows");
        }
        if (time_index_) {
            recording_.times.push_back(time(values[*time_index_]));
        }
        if (actions_index_) {
            recording_.actions.push_back(actions(values[*actions_index_], *actions_index_));
        }
        // The row joins the recording before it is filled. That is why a size of 1 below means the
        // first row, and why the row before is at size() - 2.
        std::vector<TokenValue>& row = recording_.rows.emplace_back();
        for (std::size_t index = 0; index < recording_.tokens.size(); ++index) {
            const std::size_t column = token_columns_[index];
            const uint32_t token = recording_.tokens[index];
            const TokenInfo* info = find_token(token);
            // An empty cell holds the value of the row before.
            if (values[column].empty()) {
                if (recording_.rows.size() == 1) {
                    fail(column_place(column) + " (" +
                         (info != nullptr ? std::string(info->name) : std::to_string(token)) +
                         ") is empty in the first row: there is no value before it to hold");
                }
                // The row before is already complete, so a run of empty cells carries one value
                // down through all of them.
                row.push_back(recording_.rows[recording_.rows.size() - 2][index]);
                continue;
            }
            try {
                row.push_back(token_value_from_text(info, values[column]));
            } catch (const BenchError& error) {
                fail(column_place(column) + " (" +
                     (info != nullptr ? std::string(info->name) : std::to_string(token)) +
                     "): " + error.what());
            }
        }
    }

    // An empty cell gives no actions, and a ';' at the end adds none. An empty piece between two
    // separators still goes to parse_action.
    std::vector<PanelAction> actions(std::string_view cell, std::size_t column) const {
        std::vector<PanelAction> done;
        for (std::size_t start = 0; start < cell.size();) {
            const std::size_t end = std::min(cell.find(';', start), cell.size());
            try {
                done.push_back(parse_action(trimmed(cell.substr(start, end - start))));
            } catch (const BenchError& error) {
                fail(column_place(column) + " (actions): " + error.what());
            }
            start = end + 1;
        }
        return done;
    }

    double time(std::string_view text) const {
        double seconds = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        // The whole cell must be used up, so "0.5s" is refused. The finite test is needed because
        // from_chars accepts "inf" and "nan".
        if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
            !std::isfinite(seconds)) {
            fail("time " + excerpt(text) + " is not a number of seconds");
        }
        if (!recording_.times.empty()) {
            const double first = recording_.times.front();
            const double previous = recording_.times.back();
            // Equal times are refused too: playback searches the times as a sorted list and
            // divides by the gap between neighbours.
            if (seconds <= previous) {
                fail("time " + number_text(seconds) + " does not come after the row before's " +
                     number_text(previous));
            }
            // Measured from the first row, so a recording may start at any time. This also bounds
            // the count playback_updates returns.
            if (seconds - first > max_recording_seconds) {
                fail("time " + number_text(seconds) + " lies more than " +
                     number_text(max_recording_seconds) + " seconds after the first row's " +
                     number_text(first));
            }
        }
        return seconds;
    }

    FlightRecording recording_;
    std::size_t columns_ = 0;
    // Optional because 0 is a real column, so it could not also mean that there is none.
    std::optional<std::size_t> time_index_;
    std::optional<std::size_t> actions_index_;
    std::vector<std::size_t> token_columns_; // the column of each token
    bool header_read_ = false;
    int line_ = 0;
};

} // namespace

FlightRecording parse_flight_recording(std::string_view text, const std::string& source) {
    return RecordingParser(source).parse(text);
}

FlightRecording load_flight_recording(const std::filesystem::path& path, std::size_t max_bytes) {
    return parse_flight_recording(read_input_file(path, max_bytes), path.string());
}

std::size_t playback_updates(const FlightRecording& recording) {
    if (recording.times.empty()) {
        return recording.rows.size();
    }
    // The first row's own update is the added one: at 18 updates a second, a span of 0.5 s would
    // give 9 + 1 = 10.
    const double span = recording.times.back() - recording.times.front();
    // A span of whole update periods ends on an update despite rounding.
    return static_cast<std::size_t>(std::floor(span * Panel::updates_per_second + 1e-9)) + 1;
}

std::vector<TokenSetting> playback_settings(const FlightRecording& recording, std::size_t update) {
    std::vector<TokenSetting> settings;
    if (recording.times.empty()) {
        // Throws std::out_of_range for an update past the last row, whereas a recording with times
        // goes on giving its last row.
        const std::vector<TokenValue>& row = recording.rows.at(update);
        for (std::size_t index = 0; index < recording.tokens.size(); ++index) {
            settings.push_back({recording.tokens[index], row[index]});
        }
        return settings;
    }
    // Capped at the last row's time, which rounding could otherwise overshoot. The time is never
    // before the first row's, so the search below finds at least one row.
    const double time =
        std::min(recording.times.front() + static_cast<double>(update) / Panel::updates_per_second,
                 recording.times.back());
    // The last row at or before the time, and the one after it.
    const std::size_t before = static_cast<std::size_t>(
        std::ranges::upper_bound(recording.times, time) - recording.times.begin() - 1);
    // On the last row both indexes are the same, the span is 0 and the fraction stays 0 instead of
    // dividing by it. With times 0, 0.5 and 1, a time of 0.75 lies between rows 1 and 2 at
    // fraction 0.5, so 4510 and 4520 give 4515.
    const std::size_t after = std::min(before + 1, recording.rows.size() - 1);
    const double span = recording.times[after] - recording.times[before];
    const double fraction = span > 0 ? (time - recording.times[before]) / span : 0;
    for (std::size_t index = 0; index < recording.tokens.size(); ++index) {
        const TokenValue& from = recording.rows[before][index];
        const TokenValue& to = recording.rows[after][index];
        TokenSetting setting{recording.tokens[index], from};
        // Both ends must be doubles; if either is not, the earlier row's value stands.
        if (std::holds_alternative<double>(from) && std::holds_alternative<double>(to)) {
            const double start = std::get<double>(from);
            setting.value = start + (std::get<double>(to) - start) * fraction;
        }
        settings.push_back(setting);
    }
    return settings;
}

std::span<const PanelAction> playback_actions(const FlightRecording& recording,
                                              std::size_t update) {
    // With an actions column there is an entry for each row, so an empty list means no such
    // column. The span returned below views the recording, which must outlive it.
    if (recording.actions.empty()) {
        return {};
    }
    return recording.actions.at(update);
}

} // namespace kav::bench
