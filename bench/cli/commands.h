// kavbench's and kavhost's commands, registered on a CLI11 application. Each
// command loads the module it is given (or the one beside the program) when it
// runs.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace kav::bench {

// What every command shares: the --module option.
struct CommandContext {
    std::string module; // empty: KAV.gau beside the program
};

// list, run and describe: the host core alone, on every platform.
void add_host_commands(CLI::App& app, CommandContext& context);

// render, gallery, bitmaps and panel: drawing with Cairo and Pango.
void add_drawing_commands(CLI::App& app, CommandContext& context);

// validate: the validation battery (POSIX: its checks run in child processes).
void add_validate_command(CLI::App& app, CommandContext& context);

// Parses the command line and runs the command chosen, or prints the help.
// Every fault is one line on standard error, "PROGRAM: FAULT", and exit status
// 2; --help and --version print to standard output with status 0.
int run_commands(CLI::App& app, const char* program, int argc, char** argv);

} // namespace kav::bench
