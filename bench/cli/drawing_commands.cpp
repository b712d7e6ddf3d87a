/*
 * Registers the commands that draw and write PNG files, and one that prints the built-in panel
 * layout. Registration only ties options to storage; the work is done in callbacks that CLI11 runs
 * once the command line has parsed. Each command that draws loads the module for itself and takes
 * the simulator out when --passive is given. The render command settles scenario, layout and start
 * in that order, runs the panel, and only then draws what the panel holds.
 */
#include "bench/cli/commands.h"

#include "bench/host/error.h"
#include "bench/host/panel.h"
#include "bench/render/bitmap_export.h"
#include "bench/render/gallery.h"
#include "bench/render/panel_run.h"
#include "bench/render/renderer.h"
#include "bench/sim/simulator.h"

#include <iostream>
#include <memory>

namespace kav::bench {
namespace {

// Pictures are drawn and written on up to this many threads.
constexpr unsigned drawing_workers = 4;

// How much larger or smaller than its layout a picture may be drawn.
constexpr double least_scale = 0.25;
constexpr double greatest_scale = 8;

struct RenderOptions {
    std::string panel;
    std::vector<std::string> gauges;
    std::string scenario;
    StartOptions start;
    int updates = PanelRun{}.updates;
    double scale = 1;
    std::string lighting = "day";
    std::string output;
};

// CLI11 keeps a reference to `scale` and writes to it while parsing, so the variable must outlive
// this call. A value outside 0.25 to 8 is a parse error, raised before the command runs.
void add_scale_option(CLI::App* command, double& scale) {
    command
        ->add_option("--scale", scale,
                     "draw every picture this many times its size (default 1; faces stay sharp "
                     "when enlarged)")
        ->check(CLI::Range(least_scale, greatest_scale));
}

void render(const CommandContext& context, const RenderOptions& options) {
    ModuleLibrary library = context.load_module();
    std::map<std::string, Size> sizes = gauge_sizes(library);
    Simulator simulator;
    // A null simulator means the panel runs without one. The pointer refers to the local above,
    // which is declared before the panel and so outlives it.
    PanelRun run_settings{.scenario = std::nullopt,
                          .state = StartState::cruise,
                          .overrides = {},
                          .updates = options.updates,
                          .simulator = context.passive ? nullptr : &simulator};
    std::optional<PanelLayout> scenario_panel;
    if (!options.scenario.empty()) {
        run_settings.scenario = load_scenario(options.scenario);
        // A scenario can take the simulator away but cannot bring it back after --passive. This is
        // settled before warn_of, whose warnings depend on whether a simulator runs.
        if (!run_settings.scenario->simulated) {
            run_settings.simulator = nullptr;
        }
        context.warn_of(*run_settings.scenario, run_settings.simulator != nullptr);
        scenario_panel = scenario_layout(*run_settings.scenario, sizes);
        // Only one of the two names can be at fault, since --gauge and --panel exclude each other,
        // so the message names the one that was given.
        if (scenario_panel && (!options.gauges.empty() || !options.panel.empty())) {
            throw BenchError(std::string(options.gauges.empty() ? "--panel" : "--gauge") +
                             ": the scenario " + options.scenario +
                             " names its own panel, which its panel points are in");
        }
    }
    // The first source present wins: --gauge, then --panel, then the scenario's panel, then the
    // built-in one. The check above has already ruled out a scenario panel together with either
    // option.
    PanelLayout layout = !options.gauges.empty()  ? row_layout(options.gauges, sizes)
                         : !options.panel.empty() ? load_panel_layout(options.panel, sizes)
                         : scenario_panel         ? std::move(*scenario_panel)
                                                  : default_panel_layout(sizes);
    // Read after the scenario, because a --set of a token the simulator recomputes is warned of
    // only when a simulator will run.
    Start start = context.start(options.start, run_settings.simulator != nullptr);
    run_settings.state = start.state;
    run_settings.overrides = std::move(start.settings);
    Renderer renderer(library, WorkerPool::hardware_workers(drawing_workers));
    Panel panel(library, run_settings.simulator);
    std::vector<std::size_t> instances = run_panel(panel, layout, run_settings);
    // Drawing takes the same panel and layout that were just run, with the instances that run
    // returned, so the layout must not change between the two calls.
    Image image =
        render_layout(renderer, panel, layout, instances,
                      {.scale = options.scale,
                       .lighting = options.lighting == "night" ? Lighting::night : Lighting::day});
    // The PNG is written on the renderer's own threads, so the renderer must still be alive here.
    image.write_png(options.output, &renderer.workers());
    std::cout << "wrote " << options.output << ": " << image.width() << " x " << image.height()
              << ", " << layout.gauges.size() << " gauges\n";
}

} // namespace

void add_drawing_commands(CLI::App& app, CommandContext& context) {
    auto* render_command = app.add_subcommand(
        "render", "draw a panel from the start state, or after a scenario, as a PNG image");
    // Shared because CLI11 writes to the options during parsing and the callback reads them later,
    // both after this function has returned. The callback's copy of the pointer keeps them alive;
    // `context` is held by reference and must outlive the parse.
    auto options = std::make_shared<RenderOptions>();
    auto* panel_option = render_command->add_option(
        "--panel", options->panel, "a panel layout file (default: the built-in trainer's panel)");
    render_command
        ->add_option("--gauge", options->gauges,
                     "draw only this gauge, at its native size (repeat for a row of them)")
        ->excludes(panel_option);
    render_command->add_option("--scenario", options->scenario,
                               "a scenario (JSON) whose steps run from the start state");
    add_start_options(*render_command, options->start);
    render_command
        ->add_option("--updates", options->updates,
                     "panel updates before drawing (default 18: 1 s)")
        ->check(CLI::Range(0, 1'000'000));
    add_scale_option(render_command, options->scale);
    render_command
        ->add_option("--lighting", options->lighting,
                     "day (default) or night: lit by the instrument lights and dimmers of the "
                     "switch strip, the displays glowing")
        ->check(CLI::IsMember({"day", "night"}));
    render_command->add_option("-o,--output", options->output, "the PNG file to write")->required();
    render_command->callback([&context, options] { render(context, *options); });

    auto* gallery = app.add_subcommand(
        "gallery", "draw every gauge alone at its native size, and a contact sheet of them all");
    auto gallery_directory = std::make_shared<std::string>();
    // Starts at 1, the size drawn when --scale is not given.
    auto gallery_scale = std::make_shared<double>(1);
    gallery->add_option("-o,--output", *gallery_directory, "the directory to write into")
        ->required();
    add_scale_option(gallery, *gallery_scale);
    gallery->callback([&context, gallery_directory, gallery_scale] {
        ModuleLibrary library = context.load_module();
        Renderer renderer(library, WorkerPool::hardware_workers(drawing_workers));
        Simulator simulator;
        for (const auto& path :
             write_gallery(library, renderer, *gallery_directory,
                           context.passive ? nullptr : &simulator, *gallery_scale)) {
            std::cout << "wrote " << path.string() << '\n';
        }
    });

    auto* bitmaps = app.add_subcommand(
        "bitmaps", "write every bitmap as DIR/ID.png and a contact sheet of them all");
    auto bitmaps_directory = std::make_shared<std::string>();
    bitmaps->add_option("-o,--output", *bitmaps_directory, "the directory to write into")
        ->required();
    bitmaps->callback([&context, bitmaps_directory] {
        ModuleLibrary library = context.load_module();
        std::vector<std::filesystem::path> written =
            export_bitmaps(library.bitmaps(), *bitmaps_directory);
        // The last path is the contact sheet, so it is left out of the count and named by itself:
        // 41 paths print as 40 bitmaps.
        std::cout << "wrote " << written.size() - 1 << " bitmaps and " << written.back().string()
                  << '\n';
    });

    app.add_subcommand("panel",
                       "print the built-in default panel layout, a start for a panel of your own")
        ->callback([] { std::cout << default_panel_text(); });
}

} // namespace kav::bench
