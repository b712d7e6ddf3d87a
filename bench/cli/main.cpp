// kavbench: the bench's command line.
#include "bench/host/demo.h"
#include "bench/host/error.h"
#include "bench/host/module_library.h"
#include "bench/host/module_locator.h"
#include "bench/host/panel.h"
#include "bench/host/scenario.h"
#include "bench/render/bitmap_export.h"
#include "bench/render/gallery.h"
#include "bench/render/panel_run.h"
#include "bench/render/renderer.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace {

using namespace kav::bench;

// Pictures are drawn and written on up to this many threads.
constexpr unsigned drawing_workers = 4;

std::filesystem::path module_path(const std::string& given) {
    return given.empty() ? locate_module() : std::filesystem::path(given);
}

int run(int argc, char** argv) {
    CLI::App app{"kavbench: loads KAV.gau as the simulator's panel would and drives its gauges"};
    app.fallthrough();
    std::string module;
    app.add_option("--module", module, "the KAV.gau to load (default: beside kavbench)");

    auto* list = app.add_subcommand("list", "print the gauge table's names, in order");
    std::string scenario_path;
    auto* run = app.add_subcommand("run", "run a scenario and print its dumps as JSON");
    run->add_option("scenario", scenario_path, "the scenario file (JSON)")->required();
    auto* describe = app.add_subcommand(
        "describe", "run the built-in cruise state over every gauge and print the results");

    auto* render = app.add_subcommand(
        "render", "draw a panel in the cruise state, or after a scenario, as a PNG image");
    std::string panel_path;
    std::vector<std::string> render_gauges;
    std::string render_scenario;
    std::vector<std::string> settings;
    int updates = PanelRun{}.updates;
    std::string render_output;
    auto* panel_option = render->add_option(
        "--panel", panel_path, "a panel layout file (default: the built-in trainer's panel)");
    render
        ->add_option("--gauge", render_gauges,
                     "draw only this gauge, at its native size (repeat for a row of them)")
        ->excludes(panel_option);
    render->add_option("--scenario", render_scenario,
                       "a scenario (JSON) whose steps run after the cruise state");
    render->add_option("--set", settings,
                       "TOKEN=VALUE, set after the scenario (61=120.5, 24=0x1130)");
    render->add_option("--updates", updates, "panel updates before drawing (default 18: 1 s)")
        ->check(CLI::Range(0, 1'000'000));
    render->add_option("-o,--output", render_output, "the PNG file to write")->required();

    auto* gallery = app.add_subcommand(
        "gallery", "draw every gauge alone at its native size, and a contact sheet of them all");
    std::string gallery_directory;
    gallery->add_option("-o,--output", gallery_directory, "the directory to write into")
        ->required();
    auto* bitmaps = app.add_subcommand(
        "bitmaps", "write every bitmap as DIR/ID.png and a contact sheet of them all");
    std::string bitmaps_directory;
    bitmaps->add_option("-o,--output", bitmaps_directory, "the directory to write into")
        ->required();
    auto* panel_text = app.add_subcommand(
        "panel", "print the built-in default panel layout, a start for a panel of your own");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }

    ModuleLibrary library(module_path(module));
    if (*list) {
        for (const std::string& name : library.gauge_names()) {
            std::cout << name << '\n';
        }
    } else if (*run) {
        Scenario scenario = load_scenario(scenario_path);
        Panel panel(library);
        std::cout << run_scenario(scenario, panel).dump(2) << '\n';
    } else if (*describe) {
        const nlohmann::json demo = run_demo(library);
        for (const auto& dump : demo.at("dumps")) {
            std::cout << describe_dump(dump);
        }
    } else if (*render) {
        std::map<std::string, Size> sizes = gauge_sizes(library);
        PanelLayout layout = !render_gauges.empty() ? row_layout(render_gauges, sizes)
                             : !panel_path.empty()  ? load_panel_layout(panel_path, sizes)
                                                    : default_panel_layout(sizes);
        PanelRun run_settings{.scenario = std::nullopt, .overrides = {}, .updates = updates};
        if (!render_scenario.empty()) {
            run_settings.scenario = load_scenario(render_scenario);
        }
        for (const std::string& setting : settings) {
            run_settings.overrides.push_back(parse_token_setting(setting));
        }
        Renderer renderer(library.bitmaps(), WorkerPool::hardware_workers(drawing_workers));
        Panel panel(library);
        std::vector<std::size_t> instances = run_panel(panel, layout, run_settings);
        render_layout(renderer, panel, layout, instances)
            .write_png(render_output, &renderer.workers());
        std::cout << "wrote " << render_output << ": " << layout.width << " x " << layout.height
                  << ", " << layout.gauges.size() << " gauges\n";
    } else if (*gallery) {
        Renderer renderer(library.bitmaps(), WorkerPool::hardware_workers(drawing_workers));
        for (const auto& path : write_gallery(library, renderer, gallery_directory)) {
            std::cout << "wrote " << path.string() << '\n';
        }
    } else if (*bitmaps) {
        std::vector<std::filesystem::path> written =
            export_bitmaps(library.bitmaps(), bitmaps_directory);
        std::cout << "wrote " << written.size() - 1 << " bitmaps and " << written.back().string()
                  << '\n';
    } else if (*panel_text) {
        std::cout << default_panel_text();
    } else {
        std::cout << app.help();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const BenchError& error) {
        std::cerr << "kavbench: " << error.what() << '\n';
        return 2;
    }
}
