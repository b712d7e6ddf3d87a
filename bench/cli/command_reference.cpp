// The commands' reference in Markdown, from CLI11's own description of them:
// each command's description, its usage and its options, as --help shows them.
#include "bench/cli/commands.h"

#include "bench/host/markdown.h"

#include <sstream>

namespace kav::bench {
namespace {

// "kavbench run [OPTIONS] scenario", as the usage line of --help gives it
// after its label.
std::string usage(const CLI::Formatter& formatter, const CLI::App& command,
                  const std::string& name) {
    const std::string line = formatter.make_usage(&command, name);
    const std::size_t start = line.find(name);
    return line.substr(start, line.find_last_not_of('\n') + 1 - start);
}

// The command's options and arguments, each as --help names it; a command's
// own --help aside, as every command has one.
std::string options_table(const CLI::Formatter& formatter, const CLI::App& command) {
    std::vector<std::vector<std::string>> rows;
    for (const CLI::Option* option : command.get_options()) {
        if (command.get_parent() != nullptr && option == command.get_help_ptr()) {
            continue;
        }
        const std::string name = formatter.make_option_name(option, option->get_positional()) +
                                 formatter.make_option_opts(option);
        rows.push_back({markdown_code(name), markdown_text(option->get_description())});
    }
    return rows.empty() ? "" : "\n" + markdown_table({"Option", "What it does"}, rows);
}

} // namespace

std::string commands_markdown(const CLI::App& app) {
    // The formatter of --help, as the commands keep CLI11's own.
    const CLI::Formatter formatter;
    const std::string program = app.get_name();
    std::ostringstream text;
    text << "# " << program << "'s commands\n\n"
         << markdown_text(app.get_description()) << ".\n\n"
         << "Made by `" << program << " help --markdown`, from the command line's own "
         << "description; `" << program << " COMMAND --help` prints the same for one "
         << "command.\n\n"
         << markdown_code(usage(formatter, app, program)) << "\n"
         << options_table(formatter, app);
    for (const CLI::App* command : app.get_subcommands({})) {
        const std::string name = program + " " + command->get_name();
        text << "\n## " << markdown_code(name) << "\n\n"
             << markdown_text(command->get_description()) << ".\n\n"
             << markdown_code(usage(formatter, *command, name)) << "\n"
             << options_table(formatter, *command);
    }
    return text.str();
}

} // namespace kav::bench
