/*
 * Turns parsed options into picture files: a panel as a PNG, a scenario as frames or an animation,
 * sheets of gauges or bitmaps, and plots of needles. CLI11 writes each command's options into a
 * shared object while it parses, and the command's callback reads them afterwards, so registration
 * itself does no work. Rendering goes from option checks through the module, the scenario, the
 * simulation and the layout to the output targets, and then opens the panel, runs it and draws.
 * That order lets a wrong request fail before the long part starts. The simulation, the panel and
 * the targets are passed on as plain pointers, so their owners have to stay alive until the run
 * has ended.
 */
#include "bench/cli/commands.h"

#include "bench/cli/outputs_on_signal.h"
#include "bench/encode/animation.h"
#include "bench/encode/png_file.h"
#include "bench/host/error.h"
#include "bench/host/needle_sweep.h"
#include "bench/host/panel.h"
#include "bench/host/panel_run.h"
#include "bench/host/text.h"
#include "bench/pictures/bitmap_export.h"
#include "bench/pictures/gallery.h"
#include "bench/pictures/scenario_frames.h"
#include "bench/render/layout_picture.h"
#include "bench/render/overlays.h"
#include "bench/render/renderer.h"
#include "bench/sim/simulator.h"
#include "bench/sweep/sweep_picture.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <memory>

namespace kav::bench {
namespace {

// Pictures are drawn and written on up to this many threads.
constexpr unsigned drawing_workers = 4;

// How much larger or smaller than its layout a picture may be drawn.
constexpr double least_scale = 0.25;
constexpr double greatest_scale = 8;

// An empty string or list means the option was not given, and render() decides by that what to do.
struct RenderOptions {
    std::string panel;
    std::vector<std::string> gauges;
    std::string scenario;
    StartOptions start;
    // Taken from PanelRun, so that the command and the run settings start from one number. The
    // help text of --updates spells that number out by hand and has to follow a change.
    int updates = PanelRun{}.updates;
    RunBudget budget;
    double scale = 1;
    std::string lighting = "day";
    std::vector<std::string> overlays;
    std::string output;
    std::string frames;
    int every = 0; // 0: not given
    std::string animate;
    std::string simulation; // --sim
    // 1 stands both for "not given" and for a given 1, as the two mean the same pace.
    int speed = 1;          // simulated seconds a second of the animation
};

// CLI11 keeps the reference and writes through it while parsing, so `scale` must outlive this
// call; the callers pass fields that their callbacks keep alive. Both ends of the range are
// allowed: a layout of 400 x 300 can be drawn from 100 x 75 up to 3200 x 2400.
void add_scale_option(CLI::App* command, double& scale) {
    command
        ->add_option("--scale", scale,
                     "draw every picture this many times its size (default 1; faces stay sharp "
                     "when enlarged)")
        ->check(CLI::Range(least_scale, greatest_scale));
}

// With the delimiter, "--overlay hotspots,text" gives two entries, each checked by itself, just as
// giving the option twice does.
void add_overlay_option(CLI::App* command, std::vector<std::string>& overlays) {
    command
        ->add_option("--overlay", overlays,
                     "hotspots: every mouse rectangle outlined and numbered, with a legend of "
                     "what it does; text: every string's box outlined (both may be given)")
        ->delimiter(',')
        ->check(CLI::IsMember({"hotspots", "text"}));
}

// Order and repeats make no difference, and an empty list leaves both flags false. Other names
// were refused while parsing.
Overlays overlays_named(const std::vector<std::string>& names) {
    return {.hotspots = std::ranges::find(names, "hotspots") != names.end(),
            .text = std::ranges::find(names, "text") != names.end()};
}

// In the layout's order, with a gauge that is placed twice named twice.
std::vector<std::string> layout_names(const PanelLayout& layout) {
    std::vector<std::string> names;
    for (const LayoutGauge& gauge : layout.gauges) {
        names.push_back(gauge.name);
    }
    return names;
}

// The pictures a run of the frames draws, from the steps' count.
std::size_t frames_to_draw(const StepCount& count, const FrameTargets& targets) {
    // Whole division: 100 updates with a frame every 30 make 3 frames, and the last 10 updates add
    // none.
    if (targets.every) {
        return count.updates / static_cast<std::size_t>(*targets.every);
    }
    // Without an interval the two targets count separately: the animation takes each update and
    // the folder each dump, so 100 updates and 4 dumps with both targets make 104.
    return (targets.animation != nullptr ? count.updates : 0) +
           (targets.folder != nullptr ? count.dumps : 0);
}

// "frame N of M" on a terminal's standard error, over itself.
class ProgressLine {
  public:
    explicit ProgressLine(std::size_t total) : total_(total) {}
    // Not copyable, as a copy that had shown something would end the line a second time.
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    // Ends the line only if one was begun, so a run that drew nothing leaves standard error
    // untouched. It also runs when a fault unwinds render(), which puts the fault's message on a
    // line of its own.
    ~ProgressLine() {
        if (shown_) {
            std::cerr << '\n';
        }
    }
    void show(std::size_t frame) {
        std::cerr << "\rframe " << frame << " of " << total_ << std::flush;
        shown_ = true;
    }

  private:
    std::size_t total_;
    bool shown_ = false;
};

void render(const CommandContext& context, const RenderOptions& options) {
    // Frames and animations are both drawn while a scenario's steps run, so they share their
    // preconditions and the framed path below.
    const bool framed = !options.frames.empty() || !options.animate.empty();
    if (options.output.empty() && !framed) {
        throw BenchError("render: nothing to write: give -o OUT.png, --frames DIR or --animate "
                         "OUT.webp|OUT.png");
    }
    // From here on `framed` implies a scenario. The step count below dereferences the optional
    // scenario on the strength of this check.
    if (framed && options.scenario.empty()) {
        throw BenchError(std::string(options.frames.empty() ? "--animate" : "--frames") +
                         ": needs --scenario: the frames are drawn as its steps run");
    }
    if (options.every != 0 && !framed) {
        throw BenchError("--every: counts the updates between frames of --frames or --animate");
    }
    // "--speed 1" passes without --animate, since it cannot be told from the default.
    if (options.speed != 1 && options.animate.empty()) {
        throw BenchError("--speed: compresses the time of --animate");
    }
    ModuleLibrary library = context.load_module();
    const std::map<std::string, Size> sizes = gauge_sizes(library);
    // The state, the overrides and the simulator are placeholders here. They are filled in below,
    // once the scenario is loaded and the simulation it runs with is known.
    PanelRun run_settings{.scenario = std::nullopt,
                          .state = StartState::cruise,
                          .overrides = {},
                          .updates = options.updates,
                          .simulator = nullptr,
                          .budget = options.budget};
    std::optional<PanelLayout> scenario_panel;
    if (!options.scenario.empty()) {
        run_settings.scenario = load_scenario(options.scenario);
    }
    // Made after the scenario is loaded, because the scenario may name its own simulation or ask
    // for none.
    const std::unique_ptr<ScenarioSimulator> simulation = context.simulation(
        options.simulation, run_settings.scenario ? &*run_settings.scenario : nullptr, true);
    // Borrowed, and null when the panel is passive. `simulation` is declared before the panel, so
    // it is destroyed after it.
    run_settings.simulator = simulation.get();
    if (run_settings.scenario) {
        context.warn_of(*run_settings.scenario, simulation.get());
        scenario_panel = scenario_layout(*run_settings.scenario, sizes);
        // The points in such a scenario are coordinates in its own panel, so another layout would
        // move them onto other gauges. --gauge and --panel exclude each other at parsing, so
        // naming one of them in the message is enough.
        if (scenario_panel && (!options.gauges.empty() || !options.panel.empty())) {
            throw BenchError(std::string(options.gauges.empty() ? "--panel" : "--gauge") +
                             ": the scenario " + options.scenario +
                             " names its own panel, which its panel points are in");
        }
    }
    // At most one of the first three conditions holds: --gauge excludes --panel, and a scenario
    // with its own panel was refused above if either was given. The scenario's layout is moved
    // from here and must not be read afterwards.
    const PanelLayout layout = !options.gauges.empty()  ? row_layout(options.gauges, sizes)
                               : !options.panel.empty() ? load_panel_layout(options.panel, sizes)
                               : scenario_panel         ? std::move(*scenario_panel)
                                                        : default_panel_layout(sizes);
    // Needs the simulation, as a --set token that it recomputes is warned of. It has to come
    // before the step count, which starts from the same state and settings.
    Start start = context.start(options.start, simulation.get());
    run_settings.state = start.state;
    run_settings.overrides = std::move(start.settings);
    const Overlays overlays = overlays_named(options.overlays);
    // The catalogue serves the overlays alone, so the gauges are described only when an overlay is
    // asked for.
    const GaugeCatalogue catalogue =
        overlays.any() ? describe_gauges(library, layout_names(layout)) : GaugeCatalogue{};

    // The frames' targets, made before anything is drawn, so that one that
    // cannot be written is refused at once.
    std::optional<OutputFolder> folder;
    if (!options.frames.empty()) {
        folder.emplace(options.frames);
    }
    // At --speed N a frame is drawn N times as many updates apart and shown
    // for as long: the animation runs N times faster than the flight.
    const int every = options.every != 0 ? options.every : 1;
    std::unique_ptr<AnimationWriter> animation;
    if (!options.animate.empty()) {
        // The writer is given the interval without the speed. With --every 2 --speed 5 a frame is
        // drawn each 10 updates but shown for the time of 2, so the flight passes five times as
        // fast.
        animation = animation_writer(options.animate, every);
    }
    // The steps' updates and dumps, counted without running them.
    const StepCount steps =
        framed ? count_steps(*run_settings.scenario,
                             {.state = run_settings.state, .settings = run_settings.overrides})
               : StepCount{};
    // An explicit "--every 1" differs from leaving it out: the interval is then set, and the
    // folder too gets a frame for each update instead of one for each dump. "--speed 4" alone sets
    // an interval of 4.
    FrameTargets targets{.folder = folder ? &*folder : nullptr,
                         .animation = animation.get(),
                         .every = options.every != 0 || options.speed != 1
                                      ? std::optional<int>(every * options.speed)
                                      : std::nullopt,
                         .dumps = steps.dumps};
    std::optional<ProgressLine> progress;
    // Only for a terminal: in a redirected log the carriage returns would run all the counts
    // together.
    if (framed && isatty(STDERR_FILENO) != 0) {
        progress.emplace(frames_to_draw(steps, targets));
    }

    Renderer renderer(library, WorkerPool::hardware_workers(drawing_workers));
    Panel panel(library, run_settings.simulator);
    const bool night = options.lighting == "night";
    // Opening comes before the run because the canvas and the overlay need to know where the
    // opened instances lie. run_opened() then runs this same opened panel.
    const PlacedLayout placed = open_panel(panel, layout, run_settings);
    const std::vector<PlacedGauge> pictures =
        placed_gauges(panel, layout, placed.instances, options.scale);
    const Size size = picture_size(layout, options.scale);
    std::optional<OverlayPainter> overlay;
    if (overlays.any()) {
        // Drawn from a layout, the legend gives boxes where the panel has
        // them; gauges named alone, in their own pixels.
        overlay.emplace(overlays, catalogue, pictures, size.width, size.height, true,
                        options.gauges.empty() ? &layout : nullptr);
    }
    std::size_t frame_files = 0;
    // The frame count is copied out because `frames` ends with this block while the message that
    // uses it comes later.
    if (framed) {
        ScenarioFrames frames(
            renderer.panel_canvas(size.width, size.height, layout.background, pictures), panel,
            night, overlay ? &*overlay : nullptr, targets, renderer.workers(),
            [&progress](std::size_t drawn) {
                // Empty when standard error is no terminal; the frames are then drawn without a
                // count.
                if (progress) {
                    progress->show(drawn);
                }
            });
        run_opened(panel, placed, run_settings, &frames);
        frame_files = frames.files();
        // Ends the progress line now, so that the messages below start on a fresh line.
        progress.reset();
    } else {
        run_opened(panel, placed, run_settings);
    }
    if (animation) {
        // Finished before it is reported. The rate leaves the speed out, as the speed does not
        // change how long a frame is shown: --every 4 gives 18 / 4 = 4.5 a second, and the
        // division by a double keeps the half.
        animation->finish();
        std::cout << "wrote " << options.animate << ": " << counted(animation->frames(), "frame")
                  << ", " << Panel::updates_per_second / double(every) << " a second";
        if (options.speed != 1) {
            std::cout << ", " << options.speed << " times the flight's pace";
        }
        std::cout << '\n';
    }
    // Reached only when the whole run has succeeded; a fault on the way leaves the folder
    // uncommitted.
    if (folder) {
        folder->commit();
        std::cout << "wrote " << counted(frame_files, "frame") << " into " << options.frames
                  << '\n';
    }
    if (options.output.empty()) {
        return;
    }
    // Drawn from the panel as the run left it, so -o together with --frames or --animate gives the
    // state after the last step.
    Image image = render_layout(renderer, panel, layout, placed.instances,
                                {.scale = options.scale, .night = night});
    if (overlay) {
        image = overlay->apply(image);
    }
    write_png(image, options.output, &renderer.workers());
    std::cout << "wrote " << options.output << ": " << image.width() << " x " << image.height()
              << ", " << counted(layout.gauges.size(), "gauge") << '\n';
}

struct SweepOptions {
    std::string gauge;
    std::string output;
    std::string csv;
};

void write_sweep(const CommandContext& context, const SweepOptions& options) {
    ModuleLibrary library = context.load_module();
    const GaugeHeader& header = library.find_gauge(options.gauge);
    const std::vector<NeedleSweep> sweeps = needle_sweeps(header);
    // A gauge without such a needle is a fault, not an empty plot, and it is found before any file
    // is made.
    if (sweeps.empty()) {
        throw BenchError("sweep: " + options.gauge +
                         " has no calibrated needle: its needles turn by their values as drawn");
    }
    // Without -o the picture goes into the working directory under the gauge's name: "altimeter"
    // gives altimeter-sweep.svg.
    const std::filesystem::path picture_path =
        options.output.empty() ? options.gauge + "-sweep.svg" : options.output;
    const PictureFormat format = picture_format(picture_path);
    // Both files made before anything is drawn, so that one that cannot be
    // written is refused at once.
    OutputFile picture(picture_path);
    std::optional<OutputFile> table;
    if (!options.csv.empty()) {
        table.emplace(options.csv);
    }
    Renderer renderer(library, WorkerPool::hardware_workers(drawing_workers));
    std::vector<std::vector<StripFrame>> strips;
    std::size_t rows = 0;
    std::size_t through_module = 0;
    for (const NeedleSweep& needle : sweeps) {
        // Strip i belongs to sweep i. The two lists are handed on side by side, so each needle
        // must add exactly one strip.
        strips.push_back(sweep_strip(library, renderer, header, needle));
        for (const StripFrame& frame : strips.back()) {
            ++rows;
            // The comparison adds 1 or 0. With 12 rows of which 9 came through the module, the
            // message gives 9 and 12 - 9 = 3.
            through_module += frame.source == StripSource::module;
        }
    }
    write_sweep_picture(picture, format, options.gauge, sweeps, strips);
    std::cout << "wrote " << picture_path.string() << ": " << sweeps.size()
              << (sweeps.size() == 1 ? " needle, " : " needles, ") << rows << " rows ("
              << through_module << " drawn through the module, " << rows - through_module
              << " through the bench's mapping)\n";
    // The CSV is written and committed after the picture, so a fault while drawing leaves it
    // uncommitted.
    if (table) {
        const std::string csv = sweep_csv(sweeps);
        table->write(csv.data(), csv.size());
        table->commit();
        std::cout << "wrote " << options.csv << '\n';
    }
}

} // namespace

void add_drawing_commands(CLI::App& app, CommandContext& context) {
    auto* render_command = app.add_subcommand(
        "render", "draw a panel from the start state, or after a scenario, as a PNG image");
    // Shared because this function returns before the command line is parsed: the copy in the
    // callback keeps alive the fields that CLI11 writes to. `context` is captured by reference and
    // must outlive the parsing too.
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
    add_simulation_option(*render_command, options->simulation);
    // No --max-dump-bytes here, as render prints no dumps.
    add_budget_options(*render_command, options->budget, false);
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
    add_overlay_option(render_command, options->overlays);
    render_command->add_option("-o,--output", options->output, "the PNG file to write");
    render_command->add_option(
        "--frames", options->frames,
        "with --scenario: write a PNG frame into this directory at each dump (or every N "
        "updates with --every)");
    // The range starts at 1, which keeps 0 free to mean "not given" and keeps a zero out of the
    // division in frames_to_draw().
    render_command
        ->add_option("--every", options->every,
                     "a frame of --frames and --animate after every N updates of the scenario")
        ->check(CLI::Range(1, 1'000'000));
    render_command->add_option("--animate", options->animate,
                               "with --scenario: write its updates as an animated WebP "
                               "(OUT.webp) or PNG (OUT.png), 18 frames a second or 18/N");
    // The two upper limits keep the product of interval and speed within an int: 1,000,000 x 1000
    // is 1,000,000,000, below 2,147,483,647.
    render_command
        ->add_option("--speed", options->speed,
                     "with --animate: N simulated seconds to a second of the animation (a frame "
                     "every N times as many updates)")
        ->check(CLI::Range(1, 1000));
    render_command->callback([&context, options] {
        // Made before render() creates an output and held until it returns, so it spans all the
        // writing.
        const OutputsRemovedOnSignal removed;
        render(context, *options);
    });

    auto* gallery = app.add_subcommand(
        "gallery", "draw every gauge alone at its native size, and a contact sheet of them all");
    auto gallery_directory = std::make_shared<std::string>();
    auto gallery_scale = std::make_shared<double>(1);
    auto gallery_overlays = std::make_shared<std::vector<std::string>>();
    gallery->add_option("-o,--output", *gallery_directory, "the directory to write into")
        ->required();
    add_scale_option(gallery, *gallery_scale);
    add_overlay_option(gallery, *gallery_overlays);
    gallery->callback([&context, gallery_directory, gallery_scale, gallery_overlays] {
        const OutputsRemovedOnSignal removed;
        ModuleLibrary library = context.load_module();
        const Overlays overlays = overlays_named(*gallery_overlays);
        const GaugeCatalogue catalogue =
            overlays.any() ? describe_gauges(library, library.gauge_names()) : GaugeCatalogue{};
        Renderer renderer(library, WorkerPool::hardware_workers(drawing_workers));
        // The gallery has no --sim: it runs with the bench's simulator, or with none under
        // --passive, when this object stays unused.
        Simulator simulator;
        for (const auto& path : write_gallery(library, renderer, *gallery_directory,
                                              context.passive ? nullptr : &simulator,
                                              *gallery_scale, overlays, catalogue)) {
            std::cout << "wrote " << path.string() << '\n';
        }
    });

    auto* bitmaps = app.add_subcommand(
        "bitmaps", "write every bitmap as DIR/ID.png and a contact sheet of them all");
    auto bitmaps_directory = std::make_shared<std::string>();
    bitmaps->add_option("-o,--output", *bitmaps_directory, "the directory to write into")
        ->required();
    bitmaps->callback([&context, bitmaps_directory] {
        const OutputsRemovedOnSignal removed;
        ModuleLibrary library = context.load_module();
        std::vector<std::filesystem::path> written =
            export_bitmaps(library.bitmaps(), *bitmaps_directory);
        // Counts on the contact sheet being the last path and so on a list that is never empty: 41
        // paths are reported as 40 bitmaps and the sheet.
        std::cout << "wrote " << written.size() - 1 << " bitmaps and " << written.back().string()
                  << '\n';
    });

    auto* sweep = app.add_subcommand(
        "sweep", "plot each calibrated needle of a gauge: value against direction from its table "
                 "and from the bench's mapping, and the gauge drawn at each row's value");
    auto swept = std::make_shared<SweepOptions>();
    sweep->add_option("gauge", swept->gauge, "the gauge, as kavbench list names it")->required();
    sweep->add_option("-o,--output", swept->output,
                      "the picture, FILE.svg or FILE.png (default: GAUGE-sweep.svg)");
    sweep->add_option("--csv", swept->csv, "the same data as CSV");
    sweep->callback([&context, swept] {
        const OutputsRemovedOnSignal removed;
        write_sweep(context, *swept);
    });

    // Captures nothing and loads no module, so it works where there is no KAV.gau.
    app.add_subcommand("panel",
                       "print the built-in default panel layout, a start for a panel of your own")
        ->callback([] { std::cout << default_panel_text(); });
}

} // namespace kav::bench
