// A session recorded as a recording `play` reads, so that it can be replayed
// headless, drawn and animated: FILE.csv holds a row an update, the tokens
// as the gauges read them on it (every token a gauge reads, in its natural
// form, numbers exact; a cell left empty where the value is the row
// before's) and, in its "actions" column, what was done on the
// panel before it (presses, holds, releases, service ids, events sent from
// outside), so that module state follows too; FILE.events.csv the key events
// as the live view logged them; FILE.json a scenario that replays FILE.csv on
// the same panel, passive.
#pragma once

#include "bench/host/panel.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace kav::bench {

// Where the replay's panel comes from: a layout file, or the default panel,
// and the scenario's own gauges built before the layout's.
struct RecordedPanel {
    std::optional<std::filesystem::path> layout; // none: the default panel
    std::vector<std::string> gauges{};
};

class SessionRecording {
  public:
    // Makes the three files, beside each other (FILE.csv given). Throws
    // BenchError naming the file that cannot be written.
    SessionRecording(const std::filesystem::path& csv, const RecordedPanel& panel);

    // Records `panel`'s actions and updates from now on.
    void watch(Panel& panel);
    // One row of the live view's event log.
    void event(const nlohmann::json& row);

    const std::filesystem::path& path() const { return csv_path_; }
    uint64_t rows() const { return rows_; }

  private:
    void row(const TokenStore& tokens);
    void check(std::ofstream& file, const std::filesystem::path& path) const;

    std::filesystem::path csv_path_;
    std::filesystem::path events_path_;
    std::ofstream csv_;
    std::ofstream events_;
    std::vector<PanelAction> pending_;  // done since the last row
    std::vector<std::string> previous_; // the last row's cells, by token
    uint64_t rows_ = 0;
};

} // namespace kav::bench
