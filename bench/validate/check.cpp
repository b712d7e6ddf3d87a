/*
 * Holds what the checks share: how much work a level asks for, the report a check fills in, and
 * the table of checks. A check's figures and faults gather in a CheckReport, which becomes JSON to
 * pass between processes and is then rebuilt and summed up in one line. The table sets the order,
 * the names and the number of runs.
 */
#include "bench/validate/check.h"

#include <algorithm>

namespace kav::bench {

// A level out of range gives the counts of the nearer end. Nominal updates grow with the square of
// the level, 1000 at 1 and 4000 at 2. Text sizes are divided rounding up, which gives exactly 256
// at the highest level.
CheckCounts counts_at(int level) {
    level = std::clamp(level, lowest_level, highest_level);
    return {
        .nominal_updates = 1000 * level * level,
        .hostile_combinations = 1000 * level,
        .text_sizes = (256 * level + highest_level - 1) / highest_level,
        .hold_ticks = 1000 * level,
        .random_clicks = 5000 * level,
        .instance_rounds = 10 * level,
        .reload_rounds = 10 + 5 * level * level,
        .range_steps = 100 * level,
        .timed_updates = 20 * level,
        .written_updates = 200 * level,
    };
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : std::string(separator)) + part;
    }
    return text;
}

void CheckReport::fault(std::string text) {
    // Each fault is counted, but a text is kept once, and no more than faults_kept of them: the
    // same fault five times gives a count of 5 and one text, and summary() then ends in "; ...".
    ++fault_count_;
    if (faults_.size() < faults_kept && std::ranges::find(faults_, text) == faults_.end()) {
        faults_.push_back(std::move(text));
    }
}

std::string CheckReport::summary() const {
    std::string text;
    auto add = [&text](std::string_view part, std::string_view separator) {
        text += text.empty() ? "" : separator;
        text += part;
    };
    for (const std::string& figure : figures_) {
        add(figure, ", ");
    }
    if (fault_count_ > 0) {
        add(counted(fault_count_, "fault") + ": ", "; ");
        for (std::size_t index = 0; index < faults_.size(); ++index) {
            text += (index == 0 ? "" : "; ") + faults_[index];
        }
        if (fault_count_ > faults_.size()) {
            text += "; ...";
        }
    }
    return text;
}

nlohmann::json CheckReport::to_json() const {
    return {{"figures", figures_},
            {"faults", faults_},
            {"fault_count", fault_count_},
            {"fingerprint", fingerprint_}};
}

// The keys must match those to_json writes; at() throws when one is missing.
CheckReport CheckReport::from_json(const nlohmann::json& json) {
    CheckReport report;
    report.figures_ = json.at("figures").get<std::vector<std::string>>();
    report.faults_ = json.at("faults").get<std::vector<std::string>>();
    report.fault_count_ = json.at("fault_count").get<uint64_t>();
    report.fingerprint_ = json.at("fingerprint").get<std::string>();
    return report;
}

// The table is static, so the span stays valid after the return. Only "nominal" has 2 runs, whose
// fingerprints are then compared.
std::span<const Check> battery_checks() {
    // clang-format off
    static constexpr Check checks[] = {
        {"exports",     1, check_exports},
        {"records",     1, check_records},
        {"elements",    1, check_elements},
        {"calibration", 1, check_calibration},
        {"rectangles",  1, check_rectangles},
        {"sections",    1, check_sections},
        {"bitmaps",     1, check_bitmaps},
        {"nominal",     2, check_nominal},
        {"hostile",     1, check_hostile},
        {"ranges",      1, check_ranges},
        {"texts",       1, check_texts},
        {"mouse",       1, check_mouse},
        {"events",      1, check_events},
        {"instances",   1, check_instances},
        {"timing",      1, check_timing},
        {"reload",      1, check_reload},
        {"host_fields", 1, check_host_fields},
    };
    // clang-format on
    return checks;
}

} // namespace kav::bench
