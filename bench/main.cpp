// kavbench: the bench's command line.
#include "bench/bitmap_export.h"
#include "bench/demo.h"
#include "bench/error.h"
#include "bench/module_library.h"
#include "bench/module_locator.h"
#include "bench/panel.h"
#include "bench/scenario.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace {

using namespace kav::bench;

// An empty text means --module was not given, and the module is then searched for.
std::filesystem::path module_path(const std::string& given) {
    return given.empty() ? locate_module() : std::filesystem::path(given);
}

int run(int argc, char** argv) {
    CLI::App app{"kavbench: loads KAV.gau as the simulator's panel would and drives its gauges"};
    // Lets a subcommand pass options it does not know up to the app, so --module also works after
    // it, as in "list --module FILE".
    app.fallthrough();
    std::string module;
    app.add_option("--module", module, "the KAV.gau to load (default: beside kavbench)");

    auto* list = app.add_subcommand("list", "print the gauge table's names, in order");
    std::string scenario_path;
    auto* run = app.add_subcommand("run", "run a scenario and print its dumps as JSON");
    run->add_option("scenario", scenario_path, "the scenario file (JSON)")->required();
    auto* bitmaps = app.add_subcommand(
        "bitmaps", "write every bitmap as DIR/ID.png and a contact sheet of them all");
    std::string bitmaps_directory;
    bitmaps->add_option("-o,--output", bitmaps_directory, "the directory to write into")
        ->required();

    // CLI11 reports a help request as a ParseError too; app.exit prints the fitting text and gives
    // the exit code, 0 for help.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }

    // Loaded only after parsing, so help and usage errors need no module.
    ModuleLibrary library(module_path(module));
    if (*list) {
        for (const std::string& name : library.gauge_names()) {
            std::cout << name << '\n';
        }
    } else if (*run) {
        Scenario scenario = load_scenario(scenario_path);
        // Declared after the library it refers to, so it is destroyed first. The scenario is read
        // before it, so a bad file fails before a panel exists.
        Panel panel(library);
        std::cout << run_scenario(scenario, panel).dump(2) << '\n';
    } else if (*bitmaps) {
        std::vector<std::filesystem::path> written =
            export_bitmaps(library.bitmaps(), bitmaps_directory);
        // The last path is named on its own and left out of the count: 41 paths print as 40
        // bitmaps and that path.
        std::cout << "wrote " << written.size() - 1 << " bitmaps and " << written.back().string()
                  << '\n';
    } else {
        // Without a subcommand the demo runs, its dumps described as text instead of printed as
        // JSON.
        const nlohmann::json demo = run_demo(library);
        for (const auto& dump : demo.at("dumps")) {
            std::cout << describe_dump(dump);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const BenchError& error) {
        // Bench faults go to standard error, which keeps them out of JSON redirected from standard
        // output.
        std::cerr << "kavbench: " << error.what() << '\n';
        return 2;
    }
}
