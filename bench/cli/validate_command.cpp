/*
 * Adds the validate subcommand, whose callback takes one of three ways once the command line is
 * parsed. A process given --run-in-child runs that single check; off Windows, a module that is a
 * PE file makes the process turn into kavhost.exe under Wine; otherwise run_battery runs the
 * checks and a count of failures becomes a BenchError. The child test has to come first, as
 * children are started with the same subcommand. The Wine command line and the children's both
 * take their options from battery_arguments, so a repeated run keeps the level, seed, time limit
 * and chosen checks.
 */
#include "bench/cli/commands.h"

#include "bench/host/error.h"
#include "bench/host/text.h"
#include "bench/validate/battery.h"
#include "bench/validate/pe_image.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

#if !defined(_WIN32)
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#endif

namespace kav::bench {
namespace {

// The options that repeat a run of the battery, for another program to run it.
std::vector<std::string> battery_arguments(const BatteryOptions& options) {
    // The module and --run-in-child are left to the callers. The time limit is written as a bare
    // count and read back as seconds by add_validate_command, so time_limit has to count seconds.
    // With checks a and b chosen, the list ends in --check a --check b.
    std::vector<std::string> arguments = {
        "--level",      std::to_string(options.settings.level),
        "--seed",       std::to_string(options.settings.seed),
        "--time-limit", std::to_string(options.time_limit.count())};
    for (const std::string& check : options.only) {
        arguments.insert(arguments.end(), {"--check", check});
    }
    return arguments;
}

#if !defined(_WIN32)
// A program on the PATH, or nothing.
std::optional<std::filesystem::path> find_on_path(const std::string& program) {
    // An unset PATH becomes an empty stream, so the loop never runs and the result is nullopt.
    // Otherwise the folders are tried in order and the first match wins.
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

// A path as a Windows program under Wine names it (Wine's Z: is the root).
std::string wine_path(const std::filesystem::path& path) {
    // Made absolute first, as only a path from the root fits behind Z:. For example,
    // /opt/kav/../KAV.gau becomes /opt/KAV.gau and then Z:\opt\KAV.gau. The ".." is resolved in
    // the text alone, without following links.
    std::string text = "Z:" + std::filesystem::absolute(path).lexically_normal().string();
    std::ranges::replace(text, '/', '\\');
    return text;
}

// kavbench cannot load a Windows DLL. With Wine installed and the kavhost.exe
// built beside the DLL (as the release's folders and the build tree hold
// them), this process becomes that kavhost.exe's battery under Wine; else the
// one line says what to run.
[[noreturn]] void validate_under_wine(const std::filesystem::path& module,
                                      const BatteryOptions& options) {
    const std::filesystem::path kavhost = module.parent_path() / "kavhost.exe";
    const std::optional<std::filesystem::path> wine = find_on_path("wine");
    const bool beside = std::filesystem::is_regular_file(kavhost);
    // When both are missing, the message names only the missing kavhost.exe.
    if (!wine || !beside) {
        throw BenchError("validate: " + module.string() +
                         " is a Windows DLL, which kavbench cannot load: run kavhost.exe " +
                         "validate under Wine (wine kavhost.exe --module KAV.gau validate)" +
                         (!beside ? "; no kavhost.exe lies beside it" : "; Wine is not installed"));
    }
    // The first entry becomes the new program's argv[0]. Wine itself opens kavhost.exe, so that
    // path stays a Unix one, while the module's path is read by the Windows program and is
    // translated.
    std::vector<std::string> arguments = {wine->string(), kavhost.string(), "--module",
                                          wine_path(module), "validate"};
    for (std::string& argument : battery_arguments(options)) {
        arguments.push_back(std::move(argument));
    }
    std::cerr << "kavbench: " << module.string()
              << " is a Windows DLL: running the battery of the kavhost.exe beside it under Wine"
              << std::endl;
    // Wine's own diagnostics would bury the battery's lines; a user who wants
    // them sets WINEDEBUG.
    setenv("WINEDEBUG", "-all", 0);
    // These point into the strings of arguments, which must not be changed or destroyed before
    // execv. The list has to end in a null pointer.
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    // On success execv does not return, and the exit status is that of the program run; the throw
    // is reached only on failure.
    execv(wine->c_str(), pointers.data());
    throw BenchError("validate: cannot run " + wine->string() + ": " + std::strerror(errno));
}
#endif

} // namespace

void add_validate_command(CLI::App& app, CommandContext& context) {
    auto* validate = app.add_subcommand(
        "validate", "put the module through the validation battery, each check in a process of "
                    "its own; fails when any check fails (on Linux a Windows KAV.gau goes to the "
                    "kavhost.exe beside it, under Wine)");
    // Shared with the callbacks, which run during parsing, after this function has returned.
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
    // CLI11 checks the range before it calls the conversion above; the upper bound is one day.
    time_limit->check(CLI::Range(1, 86400))->type_name("SECONDS");
    // How a check's own process is started where processes start afresh.
    auto child_check = std::make_shared<std::string>();
    // An empty group name hides the option from the help.
    validate->add_option("--run-in-child", *child_check)->group("");
    validate->callback([&context, options, child_check] {
        // The changes below go to a copy and leave the parsed options as they were.
        BatteryOptions run = *options;
        run.settings.module = std::filesystem::absolute(context.module_path());
        // Nothing here ends the branch after the call, so run_check_in_child must not return, or
        // the child would start a battery of its own.
        if (!child_check->empty()) {
            run_check_in_child(*child_check, run.settings);
        }
#if !defined(_WIN32)
        if (is_pe_file(run.settings.module)) {
            validate_under_wine(run.settings.module, run);
        }
#endif
        // Holds a reference to run while being stored in run itself, so it may be called only
        // while this callback is active, as it is during run_battery.
        run.child_arguments = [&run](std::string_view check) {
            std::vector<std::string> arguments = {"--module", run.settings.module.string(),
                                                  "validate"};
            for (std::string& argument : battery_arguments(run)) {
                arguments.push_back(std::move(argument));
            }
            arguments.insert(arguments.end(), {"--run-in-child", std::string(check)});
            return arguments;
        };
        const int failed = run_battery(run, std::cout, std::cerr);
        if (failed > 0) {
            throw BenchError("validate: " + counted(failed, "check") + " failed");
        }
    });
}

} // namespace kav::bench
