#include "bench/cli/commands.h"

#include "bench/host/demo.h"
#include "bench/host/error.h"
#include "bench/host/module_library.h"
#include "bench/host/module_locator.h"
#include "bench/host/panel.h"
#include "bench/host/scenario.h"

#include <iostream>
#include <memory>

namespace kav::bench {

ModuleLibrary load_module(const CommandContext& context) {
    return ModuleLibrary(context.module.empty() ? locate_module()
                                                : std::filesystem::path(context.module));
}

void add_host_commands(CLI::App& app, CommandContext& context) {
    // Before any subcommand, which takes it over: --module may follow the command.
    app.fallthrough();
    app.add_option("--module", context.module, "the KAV.gau to load (default: beside the program)");

    app.add_subcommand("list", "print the gauge table's names, in order")->callback([&context] {
        for (const std::string& name : load_module(context).gauge_names()) {
            std::cout << name << '\n';
        }
    });

    auto* run = app.add_subcommand("run", "run a scenario and print its dumps as JSON");
    auto scenario_path = std::make_shared<std::string>();
    run->add_option("scenario", *scenario_path, "the scenario file (JSON)")->required();
    run->callback([&context, scenario_path] {
        Scenario scenario = load_scenario(*scenario_path);
        ModuleLibrary library = load_module(context);
        Panel panel(library);
        std::cout << run_scenario(scenario, panel).dump(2) << '\n';
    });

    app.add_subcommand("describe",
                       "run the built-in cruise state over every gauge and print the results")
        ->callback([&context] {
            ModuleLibrary library = load_module(context);
            const nlohmann::json demo = run_demo(library);
            for (const auto& dump : demo.at("dumps")) {
                std::cout << describe_dump(dump);
            }
        });
}

int run_commands(CLI::App& app, const char* program, int argc, char** argv) {
    app.set_version_flag("--version", std::string(program) + " " + KAV_VERSION);
    app.add_subcommand("help", "print this help")->callback([&app] {
        std::cout << app.get_formatter()->make_help(&app, app.get_name(),
                                                    CLI::AppFormatMode::Normal);
    });
    app.require_subcommand(0, 1);
    try {
        app.parse(argc, argv);
        if (app.get_subcommands().empty()) {
            std::cout << app.help();
        }
        return 0;
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << program << ": " << error.what() << " (see " << program << " --help)\n";
    } catch (const std::exception& error) {
        std::cerr << program << ": " << error.what() << '\n';
    }
    return 2;
}

} // namespace kav::bench
