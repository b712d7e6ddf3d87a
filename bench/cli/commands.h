// kavbench's and kavhost's commands, registered on a CLI11 application. Each
// command loads the module it is given (or the one beside the program) when it
// runs, with the simulator behind its panel unless --passive is given.
#pragma once

#include "bench/host/module_library.h"
#include "bench/host/repeat_timing.h"
#include "bench/host/scenario.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

// --state and --set, as every command that runs a panel takes them.
struct StartOptions {
    std::string state = "cruise";
    std::vector<std::string> settings;
};

// Adds --state and --set to `command`.
void add_start_options(CLI::App& command, StartOptions& options);

// Adds --repeat-delay and --repeat-rate, the host's timing of a held
// rectangle that repeats, to `command`.
void add_repeat_options(CLI::App& command, RepeatTiming& timing);

// Adds --max-updates to `command`, and with `dumps` --max-dump-bytes: a
// scenario's budget (RunBudget).
void add_budget_options(CLI::App& command, RunBudget& budget, bool dumps);

// Adds --sim to `command`: the simulation behind its panel.
void add_simulation_option(CLI::App& command, std::string& choice);

// Makes a simulation other than the bench's own from its name and options
// ("flightgear", "port=5600"); with `paced` its updates keep to real time.
// Throws BenchError for a name it does not know.
using SimulationMaker = std::function<std::unique_ptr<ScenarioSimulator>(
    std::string_view name, std::string_view options, bool paced)>;

// What every command shares: the program's name and the global options.
struct CommandContext {
    std::string program{}; // "kavbench" or "kavhost", in messages
    std::string module{};  // empty: KAV.gau beside the program
    bool passive = false;
    SimulationMaker other_simulations{}; // none: the bench's simulator alone

    // The module given, or the one beside the program.
    std::filesystem::path module_path() const;
    ModuleLibrary load_module() const;
    // "PROGRAM: warning: WARNING" on standard error.
    void warn(const std::string& warning) const;
    // The simulation behind a panel: none with --passive or for a passive
    // scenario; else the one --sim names (`choice`, when given), or the
    // scenario's "simulator", or the bench's simulator.
    std::unique_ptr<ScenarioSimulator> simulation(const std::string& choice,
                                                  const Scenario* scenario, bool paced) const;
    // --set options, each warned of when no gauge reads its token, or when
    // the simulation behind the panel (when there is one) recomputes it.
    std::vector<TokenSetting> token_settings(const std::vector<std::string>& texts,
                                             const ScenarioSimulator* simulation) const;
    // The start the options give, its settings warned of as token_settings
    // warns.
    Start start(const StartOptions& options, const ScenarioSimulator* simulation) const;
    // A scenario's warnings, and those of its set and ramp steps that the
    // simulation behind the panel overrides.
    void warn_of(const Scenario& scenario, const ScenarioSimulator* simulation) const;
    // The events the simulation did not know.
    void warn_unhandled(const ScenarioSimulator& simulation) const;
};

// list, run, readout, describe, lint and tokens: the host core alone, on every
// platform.
void add_host_commands(CLI::App& app, CommandContext& context);

// render, gallery, bitmaps and panel: drawing with Cairo and Pango.
void add_drawing_commands(CLI::App& app, CommandContext& context);

// The simulations besides the bench's own that kavbench runs (FlightGear),
// and events: what each does with the module's key events.
void add_simulation_commands(CLI::App& app, CommandContext& context);

// serve: the live panel in a browser.
void add_serve_command(CLI::App& app, CommandContext& context);

// validate: the validation battery, each check in a child process of its own.
void add_validate_command(CLI::App& app, CommandContext& context);

// The reference of every command and its options, in Markdown, from the
// application's own description of them.
std::string commands_markdown(const CLI::App& app);

// Parses the command line and runs the command chosen, or prints the help.
// Every fault is one line on standard error, "PROGRAM: FAULT", and exit status
// 2; --help, help and --version print to standard output with status 0.
int run_commands(CLI::App& app, const CommandContext& context, int argc, char** argv);

} // namespace kav::bench
