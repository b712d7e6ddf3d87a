// The validation battery: every check run against a module, each in a child
// process of its own under a time limit, one line each.
#pragma once

#include "bench/validate/check.h"

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

struct BatteryOptions {
    CheckSettings settings;
    std::vector<std::string> only;         // the checks to run by name; empty: all
    std::chrono::seconds time_limit{1800}; // for each run of a check
    // The arguments that start the running program as the child of one check
    // (on Windows, which starts every child afresh): it must call
    // run_check_in_child with the check and the same settings.
    std::function<std::vector<std::string>(std::string_view check)> child_arguments;
};

// The names of the checks, in order.
std::vector<std::string> battery_check_names();

// Runs the checks and prints a heading, a line per check ("PASS name: figures"
// or "FAIL name: faults and figures") and a closing line to `out`; what a
// failed check's process wrote on standard error goes to `diagnostics`.
// Returns the number of checks that failed. Throws BenchError for a name that
// is no check's.
int run_battery(const BatteryOptions& options, std::ostream& out, std::ostream& diagnostics);

// The child's side of one check: runs it here and hands its report to the
// parent (run_isolated_child). Throws BenchError for a name that is no check's.
[[noreturn]] void run_check_in_child(std::string_view check, const CheckSettings& settings);

} // namespace kav::bench
