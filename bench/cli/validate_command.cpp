/*
 * Registers the "validate" subcommand: parsing fills a shared set of options, and the final
 * callback copies them, settles which module to test and runs the battery. The count of failed
 * checks becomes an exception, so a failing run leaves by the same route as other bench errors.
 */
#include "bench/cli/commands.h"

#include "bench/host/error.h"
#include "bench/host/module_locator.h"
#include "bench/validate/battery.h"

#include <iostream>
#include <memory>

namespace kav::bench {

void add_validate_command(CLI::App& app, CommandContext& context) {
    auto* validate = app.add_subcommand(
        "validate", "put the module through the validation battery, each check in a process of "
                    "its own; fails when any check fails");
    // Shared ownership, because the lambdas below run during parsing, after this function has
    // returned. The context is captured by reference instead and must outlive the app.
    auto options = std::make_shared<BatteryOptions>();
    validate
        ->add_option("--level", options->settings.level,
                     "how thorough, 1 to 10 (default 1; 10 is the thorough run)")
        ->check(CLI::Range(lowest_level, highest_level));
    validate->add_option("--seed", options->settings.seed,
                         "the seed of every random choice (default 1)");
    validate->add_option("--check", options->only, "run only this check (repeat for more)");
    auto* time_limit = validate->add_option(
        "--time-limit",
        [options](const CLI::results_t& values) {
            options->time_limit = std::chrono::seconds(std::stoll(values.at(0)));
            return true;
        },
        "seconds each check's process may run (default 1800)");
    time_limit->check(CLI::Range(1, 86400))->type_name("SECONDS");
    validate->callback([&context, options] {
        // Works on a copy, so the module path filled in here stays out of the parsed options.
        BatteryOptions run = *options;
        run.settings.module =
            context.module.empty() ? locate_module() : std::filesystem::path(context.module);
        const int failed = run_battery(run, std::cout, std::cerr);
        if (failed > 0) {
            throw BenchError("validate: " + std::to_string(failed) +
                             (failed == 1 ? " check" : " checks") + " failed");
        }
    });
}

} // namespace kav::bench
