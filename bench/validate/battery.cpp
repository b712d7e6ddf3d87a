/*
 * Runs the battery's checks in child processes and turns each into one PASS or FAIL line.
 * run_battery tests the names asked for, then calls run_once, which has run_isolated carry out
 * report_of; the report comes back as JSON text and is made into a CheckReport again. A child that
 * does not complete gets a report made by the parent. run_check_in_child is the entry for a child
 * started with arguments, and yields its text through report_of too.
 */
#include "bench/validate/battery.h"

#include "bench/host/error.h"
#include "bench/validate/isolated_run.h"

#include <algorithm>
#include <cstdio>

namespace kav::bench {
namespace {

// The line of a process's standard error that says why it died: a
// sanitizer's report, else the first line, cut short.
std::string cause(const std::string& diagnostics) {
    std::string chosen;
    for (std::size_t start = 0; start < diagnostics.size();) {
        std::size_t end = diagnostics.find('\n', start);
        end = end == std::string::npos ? diagnostics.size() : end;
        const std::string line = diagnostics.substr(start, end - start);
        if (line.find("ERROR:") != std::string::npos ||
            line.find("runtime error:") != std::string::npos) {
            chosen = line;
            break;
        }
        // Stays open while the lines so far are empty, so leading blank lines are passed over. A
        // sanitizer's line further on still replaces the choice.
        if (chosen.empty()) {
            chosen = line;
        }
        start = end + 1;
    }
    constexpr std::size_t longest = 200;
    return chosen.size() > longest ? chosen.substr(0, longest) + "..." : chosen;
}

// One run of a check, here, as the child hands it over.
std::string report_of(const Check& check, const CheckSettings& settings) {
    CheckReport report;
    check.run(settings, report);
    return report.to_json().dump();
}

// The reference points into the static table behind battery_checks(), so it stays valid after the
// return.
const Check& check_named(std::string_view name) {
    for (const Check& check : battery_checks()) {
        if (check.name == name) {
            return check;
        }
    }
    std::string known;
    for (const Check& check : battery_checks()) {
        known += (known.empty() ? "" : ", ") + std::string(check.name);
    }
    throw BenchError("no check is named \"" + std::string(name) + "\"; the checks are " + known);
}

// One run of a check in its own process: its report, or a report of the one
// fault of how its process ended. What the process wrote on standard error
// is added to `diagnostics` when the check fails.
CheckReport run_once(const Check& check, const BatteryOptions& options, double& seconds,
                     std::string& diagnostics) {
    const IsolatedResult result =
        run_isolated({.work = [&] { return report_of(check, options.settings); },
                      .arguments = options.child_arguments ? options.child_arguments(check.name)
                                                           : std::vector<std::string>{}},
                     options.time_limit);
    // Added to rather than set, so that the repeats of a check make one total.
    seconds += result.seconds;
    CheckReport report;
    if (result.completed()) {
        report = CheckReport::from_json(nlohmann::json::parse(result.text));
    } else {
        const std::string why = cause(result.diagnostics);
        report.fault(result.describe() + (why.empty() ? "" : ": " + why));
    }
    // Output of a passing run is dropped. The newline added here keeps the text of two runs, or
    // the closing rule, from joining its last line.
    if (!report.passed() && !result.diagnostics.empty()) {
        diagnostics += result.diagnostics + (result.diagnostics.ends_with('\n') ? "" : "\n");
    }
    return report;
}

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

} // namespace

std::vector<std::string> battery_check_names() {
    std::vector<std::string> names;
    for (const Check& check : battery_checks()) {
        names.emplace_back(check.name);
    }
    return names;
}

int run_battery(const BatteryOptions& options, std::ostream& out, std::ostream& diagnostics) {
    // Names are tested before anything is printed or run, so a misspelt last name does not cost
    // the time of the checks before it.
    for (const std::string& name : options.only) {
        check_named(name);
    }
    out << "validating " << options.settings.module.string() << " at level "
        << options.settings.level << ", seed " << options.settings.seed << '\n';
    int failed = 0;
    int run = 0;
    for (const Check& check : battery_checks()) {
        // The table decides the order, not `only`, and a name given twice still runs its check
        // once.
        if (!options.only.empty() &&
            std::ranges::find(options.only, check.name) == options.only.end()) {
            continue;
        }
        ++run;
        double seconds = 0;
        std::string written;
        CheckReport report = run_once(check, options, seconds, written);
        // Repeats are compared with run 1 and stop at the first failure; with `runs` 2 there is
        // one repeat, reported as run 2. A failing repeat's report replaces the first, while a
        // differing fingerprint adds a fault to the first.
        for (int again = 1; again < check.runs && report.passed(); ++again) {
            const CheckReport repeat = run_once(check, options, seconds, written);
            if (!repeat.passed()) {
                report = repeat;
            } else if (repeat.fingerprint() != report.fingerprint()) {
                report.fault("run " + std::to_string(again + 1) + " gave " + repeat.fingerprint() +
                             " where run 1 gave " + report.fingerprint() +
                             ": the module does not repeat itself");
            }
        }
        if (check.runs > 1 && report.passed()) {
            report.figure("the same in " + std::to_string(check.runs) + " processes");
        }
        failed += report.passed() ? 0 : 1;
        out << (report.passed() ? "PASS " : "FAIL ") << check.name << ": " << report.summary()
            << " (" << seconds_text(seconds) << ")" << std::endl;
        // Two runs that both passed but differ in fingerprint leave `written` empty, so the FAIL
        // line then stands alone.
        if (!written.empty()) {
            diagnostics << "--- " << check.name << ": what its process wrote on standard error\n"
                        << written << "---" << std::endl;
        }
    }
    out << run - failed << " of " << run << " checks passed" << std::endl;
    return failed;
}

void run_check_in_child(std::string_view check, const CheckSettings& settings) {
    // Looked up before the isolated part starts, so that an unknown name throws from here.
    const Check& chosen = check_named(check);
    run_isolated_child([&] { return report_of(chosen, settings); });
}

} // namespace kav::bench
