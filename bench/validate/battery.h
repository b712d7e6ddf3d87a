// The validation battery: every check run against a module, each in a child
// process of its own under a time limit, one line each.
#pragma once

#include "bench/validate/check.h"

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace kav::bench {

struct BatteryOptions {
    CheckSettings settings;
    std::vector<std::string> only;         // the checks to run by name; empty: all
    std::chrono::seconds time_limit{1800}; // for each run of a check
};

// The names of the checks, in order.
std::vector<std::string> battery_check_names();

// Runs the checks and prints a heading, a line per check ("PASS name: figures"
// or "FAIL name: faults and figures") and a closing line to `out`; what a
// failed check's process wrote on standard error goes to `diagnostics`.
// Returns the number of checks that failed. Throws BenchError for a name that
// is no check's.
int run_battery(const BatteryOptions& options, std::ostream& out, std::ostream& diagnostics);

} // namespace kav::bench
