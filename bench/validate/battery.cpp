#include "bench/validate/battery.h"

#include "bench/host/error.h"
#include "bench/validate/isolated_run.h"

#include <algorithm>
#include <cstdio>

namespace kav::bench {
namespace {

// One run of a check in its own process: its report, or a report of the one
// fault of how its process ended.
CheckReport run_once(const Check& check, const BatteryOptions& options, double& seconds,
                     std::ostream& diagnostics) {
    const IsolatedResult result = run_isolated(
        [&] {
            CheckReport report;
            check.run(options.settings, report);
            return report.to_json().dump();
        },
        options.time_limit);
    seconds += result.seconds;
    CheckReport report;
    if (result.completed()) {
        report = CheckReport::from_json(nlohmann::json::parse(result.text));
    } else {
        report.fault(result.describe());
    }
    if (!report.passed() && !result.diagnostics.empty()) {
        diagnostics << "--- " << check.name << ": what its process wrote on standard error\n"
                    << result.diagnostics << (result.diagnostics.ends_with('\n') ? "" : "\n");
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
    const std::vector<std::string> names = battery_check_names();
    for (const std::string& name : options.only) {
        if (std::ranges::find(names, name) == names.end()) {
            std::string known;
            for (const std::string& each : names) {
                known += (known.empty() ? "" : ", ") + each;
            }
            throw BenchError("no check is named \"" + name + "\"; the checks are " + known);
        }
    }
    out << "validating " << options.settings.module.string() << " at level "
        << options.settings.level << ", seed " << options.settings.seed << '\n';
    int failed = 0;
    int run = 0;
    for (const Check& check : battery_checks()) {
        if (!options.only.empty() &&
            std::ranges::find(options.only, check.name) == options.only.end()) {
            continue;
        }
        ++run;
        double seconds = 0;
        CheckReport report = run_once(check, options, seconds, diagnostics);
        for (int again = 1; again < check.runs && report.passed(); ++again) {
            const CheckReport repeat = run_once(check, options, seconds, diagnostics);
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
    }
    out << run - failed << " of " << run << " checks passed" << std::endl;
    return failed;
}

} // namespace kav::bench
