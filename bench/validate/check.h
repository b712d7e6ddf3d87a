// The checks of the battery: what each is given, what it reports and how the
// level scales its counts.
#pragma once

#include "bench/host/text.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

inline constexpr int lowest_level = 1;
inline constexpr int highest_level = 10;

// How much each running check does at a level: every count grows with it, and
// level 10 is the thorough run.
struct CheckCounts {
    int nominal_updates;      // panel updates from the cruise state, per run
    int hostile_combinations; // random mixtures of hostile values over every token read
    int text_sizes;           // text buffers of 1 to this many bytes, and of 256
    int hold_ticks;           // repeat ticks while each rectangle is held
    int random_clicks;        // seeded presses, holds and clicks anywhere on the gauges
    int instance_rounds;      // panels of many instances, created and destroyed
    int reload_rounds;        // loads and unloads of the library
    int range_steps;          // steps of each token's sweep through its range
    int timed_updates;        // updates of each gauge alone, each timed
    int written_updates;      // updates with the host's fields written, each after a click
};
CheckCounts counts_at(int level);

struct CheckSettings {
    std::filesystem::path module;
    int level = lowest_level;
    uint64_t seed = 1;
};

// What one check found: figures that say what it did, and faults. A check
// without faults passes.
class CheckReport {
  public:
    // The first faults, distinct, are kept word for word; all are counted.
    static constexpr std::size_t faults_kept = 3;

    void figure(std::string text) { figures_.push_back(std::move(text)); }
    void fault(std::string text);
    // A summary of the run that another run of the same check must repeat.
    void set_fingerprint(std::string fingerprint) { fingerprint_ = std::move(fingerprint); }

    bool passed() const { return fault_count_ == 0; }
    uint64_t fault_count() const { return fault_count_; }
    const std::vector<std::string>& faults() const { return faults_; }
    const std::vector<std::string>& figures() const { return figures_; }
    const std::string& fingerprint() const { return fingerprint_; }

    // The figures, then the faults kept and how many more there were.
    std::string summary() const;

    nlohmann::json to_json() const;
    static CheckReport from_json(const nlohmann::json& json);

  private:
    std::vector<std::string> figures_;
    std::vector<std::string> faults_;
    uint64_t fault_count_ = 0;
    std::string fingerprint_;
};

struct Check {
    std::string_view name;
    // 2: run in two processes of their own, whose fingerprints must agree.
    int runs;
    void (*run)(const CheckSettings& settings, CheckReport& report);
};

// The parts with `separator` between them.
std::string joined(const std::vector<std::string>& parts, std::string_view separator = ", ");

// Every check, in the order the battery runs them.
std::span<const Check> battery_checks();

// The checks of the library's file and records, which run none of its code
// beyond what loading it runs (library_checks.cpp).
void check_exports(const CheckSettings& settings, CheckReport& report);
void check_records(const CheckSettings& settings, CheckReport& report);
void check_elements(const CheckSettings& settings, CheckReport& report);
void check_calibration(const CheckSettings& settings, CheckReport& report);
void check_rectangles(const CheckSettings& settings, CheckReport& report);
void check_sections(const CheckSettings& settings, CheckReport& report);
void check_bitmaps(const CheckSettings& settings, CheckReport& report);

// The checks that drive the gauges on panels (running_checks.cpp).
void check_nominal(const CheckSettings& settings, CheckReport& report);
void check_hostile(const CheckSettings& settings, CheckReport& report);
void check_texts(const CheckSettings& settings, CheckReport& report);
void check_mouse(const CheckSettings& settings, CheckReport& report);
void check_instances(const CheckSettings& settings, CheckReport& report);
void check_reload(const CheckSettings& settings, CheckReport& report);
void check_ranges(const CheckSettings& settings, CheckReport& report);
void check_timing(const CheckSettings& settings, CheckReport& report);
void check_events(const CheckSettings& settings, CheckReport& report);
void check_host_fields(const CheckSettings& settings, CheckReport& report);

} // namespace kav::bench
