// The default panel in cruise, each figure against the floor it belongs to,
// the floors measured first in the same run:
//   floor_memory       a copy of the panel picture's bytes between two buffers,
//                      both written first
//   floor_compositing  Cairo painting the 28 gauges' pictures, each drawn
//                      beforehand alone at its drawn size, into the panel
//   floor_reading      every stored bitmap a cold picture reads, each byte read
//                      once
//   floor_png          zlib at level 1 over the picture's rows, unfiltered
// The figures:
//   full_cold         a whole picture by a new renderer: every bitmap scaled
//                     anew, one thread
//   full_cold_2x      the same at twice the size, 4 threads: every face painted
//                     afresh at the size it is shown
//   full_warm         a whole picture, the scaled pictures ready, one thread
//   full_4_threads    the same on 4 threads
//   cruise_4_threads  a frame of a steady cruise (seven gauges moving) into a
//                     kept picture, 4 threads (cruise_1_thread: one)
//   dimmer_step       a frame at night after a dimmer's step, 4 threads: every
//                     picture lit anew
//   png               the picture as a PNG file, 4 threads (png_1_thread: one)
//   update            one panel update of the 28 gauges (simulated_update: with
//                     the simulator flying behind the panel)
//   inflate           every bitmap of KAV.gau inflated
//   first_render      kavbench render of the default panel in a fresh process,
//                     past its start-up (the time of kavbench list taken off)
//   quality           not a time: `psnr_db`, the panel against each gauge drawn
//                     at its native size and reduced by area averaging
// Each figure's `floor_x` is its time as a multiple of its floor's; after the
// run, the goals are checked against the medians of the measured runs.
#include "bench/encode/png_chunks.h"
#include "bench/encode/png_file.h"
#include "bench/host/cruise_state.h"
#include "bench/host/module_library.h"
#include "bench/host/panel.h"
#include "bench/host/panel_layout.h"
#include "bench/host/panel_run.h"
#include "bench/render/layout_picture.h"
#include "bench/render/picture_quality.h"
#include "bench/render/renderer.h"
#include "bench/sim/simulator.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace kav::bench;
using Clock = std::chrono::steady_clock;

// The default panel built and brought to cruise.
struct CruisePanel {
    explicit CruisePanel(ScenarioSimulator* simulator = nullptr)
        : panel(library, simulator),
          instances(run_panel(
              panel, layout, {.scenario = std::nullopt, .overrides = {}, .simulator = simulator})) {
    }

    ModuleLibrary library{KAV_MODULE_PATH};
    Panel panel;
    PanelLayout layout = default_panel_layout(gauge_sizes(library));
    std::vector<std::size_t> instances;

    std::vector<PlacedGauge> placed() { return placed_gauges(panel, layout, instances); }
    Image render(Renderer& renderer) {
        const std::vector<PlacedGauge> gauges = placed();
        return renderer.render_panel(layout.width, layout.height, layout.background, gauges);
    }
};

// Each benchmark's mean time per iteration in every run of it; the runs of
// the most iterations are the measured ones, the others Google Benchmark's
// trials for how many to run.
class Runs {
  public:
    void add(const std::string& name, int64_t iterations, double seconds) {
        runs_[name].push_back({iterations, seconds});
    }

    // The median of the measured runs; 0 before any.
    double median(const std::string& name) const {
        auto found = runs_.find(name);
        if (found == runs_.end()) {
            return 0;
        }
        int64_t most = 0;
        for (const Run& run : found->second) {
            most = std::max(most, run.iterations);
        }
        std::vector<double> measured;
        for (const Run& run : found->second) {
            if (run.iterations == most) {
                measured.push_back(run.seconds);
            }
        }
        std::ranges::sort(measured);
        const std::size_t middle = measured.size() / 2;
        return measured.size() % 2 == 1 ? measured[middle]
                                        : (measured[middle - 1] + measured[middle]) / 2;
    }

  private:
    struct Run {
        int64_t iterations;
        double seconds;
    };
    std::map<std::string, std::vector<Run>> runs_;
};

Runs runs;

// The floors a figure is measured against: one, or two added.
enum class Floor { none, memory, compositing, reading, png, compositing_and_reading };

const char* floor_name(Floor floor) {
    switch (floor) {
    case Floor::none:
        return "";
    case Floor::memory:
        return "memory";
    case Floor::compositing:
        return "compositing";
    case Floor::reading:
        return "reading";
    case Floor::png:
        return "png";
    case Floor::compositing_and_reading:
        return "compositing + reading";
    }
    return "";
}

double floor_seconds(Floor floor) {
    switch (floor) {
    case Floor::none:
        return 0;
    case Floor::memory:
        return runs.median("floor_memory");
    case Floor::compositing:
        return runs.median("floor_compositing");
    case Floor::reading:
        return runs.median("floor_reading");
    case Floor::png:
        return runs.median("floor_png");
    case Floor::compositing_and_reading:
        return runs.median("floor_compositing") + runs.median("floor_reading");
    }
    return 0;
}

// What a figure is held to: at most `ratio` times its floor, or at most
// `seconds`, or at least `decibels` for the one figure that is not a time.
struct Goal {
    std::string figure;
    Floor floor = Floor::none;
    double ratio = 0;
    double seconds = 0;
    double decibels = 0;
};

const std::vector<Goal> goals = {
    {.figure = "full_cold", .floor = Floor::compositing_and_reading, .ratio = 3},
    {.figure = "full_warm", .floor = Floor::compositing, .ratio = 3},
    {.figure = "cruise_1_thread", .seconds = 1.5e-3},
    {.figure = "simulated_update", .seconds = 8e-6},
    {.figure = "first_render", .seconds = 50e-3},
    {.figure = "quality", .decibels = 38.0},
};

std::map<std::string, double> decibels; // quality's measure

// Times `work` once per iteration (what `prepare` does first is not timed),
// keeps the run's mean, and reports it as a multiple of `floor`.
template <class Prepare, class Work>
void measure(benchmark::State& state, const std::string& figure, Floor floor, Prepare prepare,
             Work work) {
    double total = 0;
    for (auto _ : state) {
        prepare();
        const Clock::time_point start = Clock::now();
        work();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double mean = total / static_cast<double>(state.iterations());
    runs.add(figure, state.iterations(), mean);
    if (const double base = floor_seconds(floor); base > 0) {
        state.counters["floor_x"] = mean / base;
        state.SetLabel(floor_name(floor));
    }
}

template <class Work>
void measure(benchmark::State& state, const std::string& figure, Floor floor, Work work) {
    measure(
        state, figure, floor, [] {}, work);
}

// The bytes of a picture of the default panel's size.
std::size_t picture_bytes(const PanelLayout& layout) {
    return static_cast<std::size_t>(
               cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, layout.width)) *
           static_cast<std::size_t>(layout.height);
}

void floor_memory(benchmark::State& state) {
    const PanelLayout layout = default_panel_layout(gauge_sizes(ModuleLibrary{KAV_MODULE_PATH}));
    // Both written, so that the copy reads and writes memory of its own
    // rather than the system's page of zeros.
    std::vector<unsigned char> from(picture_bytes(layout), 0x5A);
    std::vector<unsigned char> to(from.size(), 0xA5);
    measure(state, "floor_memory", Floor::none, [&] {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    });
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.size()));
}
BENCHMARK(floor_memory)->UseManualTime()->Unit(benchmark::kMillisecond);

void floor_compositing(benchmark::State& state) {
    CruisePanel cruise;
    const PanelLayout& layout = cruise.layout;
    // Each gauge's picture ready, drawn alone at its drawn size.
    Renderer renderer(cruise.library);
    std::vector<Image> pictures;
    for (const PlacedGauge& placed : cruise.placed()) {
        const PlacedGauge alone{placed.gauge, {0, 0, placed.rect.width, placed.rect.height}};
        pictures.push_back(renderer.render_panel(static_cast<int32_t>(placed.rect.width),
                                                 static_cast<int32_t>(placed.rect.height), 0,
                                                 {&alone, 1}));
    }
    Image panel(layout.width, layout.height);
    measure(state, "floor_compositing", Floor::memory, [&] {
        cairo_t* cr = cairo_create(panel.surface());
        for (std::size_t entry = 0; entry < layout.gauges.size(); ++entry) {
            const LayoutGauge& gauge = layout.gauges[entry];
            cairo_set_source_surface(cr, pictures[entry].surface(), gauge.x, gauge.y);
            cairo_paint(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(panel.surface());
        benchmark::DoNotOptimize(cairo_image_surface_get_data(panel.surface()));
    });
}
BENCHMARK(floor_compositing)->UseManualTime()->Unit(benchmark::kMillisecond);

// The stored bitmaps a drawing reads, by id, told apart as it asks for them.
class BitmapsRead : public BitmapSource {
  public:
    explicit BitmapsRead(const BitmapSource& bitmaps) : bitmaps_(bitmaps) {}

    const Bitmap* find(int32_t id) const override { return bitmaps_.find(id); }
    std::optional<BitmapShape> shape(int32_t id) const override { return bitmaps_.shape(id); }
    std::optional<StoredPixels> stored(int32_t id) const override {
        read_.insert(id);
        return bitmaps_.stored(id);
    }

    const std::set<int32_t>& read() const { return read_; }

  private:
    const BitmapSource& bitmaps_;
    mutable std::set<int32_t> read_;
};

// Every byte of `bytes` read once, summed in words.
uint64_t read_once(std::span<const uint8_t> bytes) {
    uint64_t sum = 0;
    std::size_t at = 0;
    for (; at + sizeof(uint64_t) <= bytes.size(); at += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        sum += word;
    }
    for (; at < bytes.size(); ++at) {
        sum += bytes[at];
    }
    return sum;
}

void floor_reading(benchmark::State& state) {
    CruisePanel cruise;
    const ModuleBitmaps& bitmaps = cruise.library.bitmaps();
    BitmapsRead read(bitmaps);
    {
        Renderer renderer(read);
        cruise.render(renderer);
    }
    std::vector<std::span<const uint8_t>> stored;
    int64_t bytes = 0;
    for (int32_t id : read.read()) {
        stored.push_back(bitmaps.stored_pixels(id));
        bytes += static_cast<int64_t>(stored.back().size());
    }
    measure(state, "floor_reading", Floor::none, [&] {
        uint64_t sum = 0;
        for (std::span<const uint8_t> pixels : stored) {
            sum += read_once(pixels);
        }
        benchmark::DoNotOptimize(sum);
    });
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["bitmaps"] = static_cast<double>(stored.size());
}
BENCHMARK(floor_reading)->UseManualTime()->Unit(benchmark::kMillisecond);

void floor_png(benchmark::State& state) {
    CruisePanel cruise;
    Renderer renderer(cruise.library);
    const Image image = cruise.render(renderer);
    std::vector<unsigned char> rows;
    append_scanlines(rows, image.surface(), {0, 0, image.width(), image.height()});
    std::vector<unsigned char> deflated(compressBound(static_cast<uLong>(rows.size())));
    uLongf size = 0;
    measure(state, "floor_png", Floor::none, [&] {
        size = static_cast<uLongf>(deflated.size());
        compress2(deflated.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 1);
    });
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(floor_png)->UseManualTime()->Unit(benchmark::kMillisecond);

void full_cold(benchmark::State& state) {
    CruisePanel cruise;
    {
        Renderer renderer(cruise.library);
        cruise.render(renderer);
    }
    measure(state, "full_cold", Floor::compositing_and_reading, [&] {
        Renderer renderer(cruise.library);
        Image image = cruise.render(renderer);
        benchmark::DoNotOptimize(image.surface());
    });
}
BENCHMARK(full_cold)->UseManualTime()->Unit(benchmark::kMillisecond);

void full_cold_2x(benchmark::State& state) {
    CruisePanel cruise;
    std::vector<PlacedGauge> gauges =
        placed_gauges(cruise.panel, cruise.layout, cruise.instances, 2);
    measure(state, "full_cold_2x", Floor::none, [&] {
        Renderer renderer(cruise.library, 4);
        Image image = renderer.render_panel(2 * cruise.layout.width, 2 * cruise.layout.height,
                                            cruise.layout.background, gauges);
        benchmark::DoNotOptimize(image.surface());
    });
}
BENCHMARK(full_cold_2x)->UseManualTime()->Unit(benchmark::kMillisecond);

void full(benchmark::State& state, const char* figure, unsigned workers) {
    CruisePanel cruise;
    Renderer renderer(cruise.library, workers);
    cruise.render(renderer);
    measure(state, figure, Floor::compositing, [&] {
        Image image = cruise.render(renderer);
        benchmark::DoNotOptimize(image.surface());
    });
}

void full_warm(benchmark::State& state) {
    full(state, "full_warm", 1);
}
BENCHMARK(full_warm)->UseManualTime()->Unit(benchmark::kMillisecond);

void full_4_threads(benchmark::State& state) {
    full(state, "full_4_threads", 4);
}
BENCHMARK(full_4_threads)->UseManualTime()->Unit(benchmark::kMillisecond);

void cruise(benchmark::State& state, const char* figure, unsigned workers) {
    CruisePanel cruise;
    std::vector<PlacedGauge> gauges = cruise.placed();
    Renderer renderer(cruise.library, workers);
    PanelCanvas canvas = renderer.panel_canvas(cruise.layout.width, cruise.layout.height,
                                               cruise.layout.background, gauges);
    canvas.refresh();
    int frame = 0;
    std::size_t drawn = 0;
    measure(
        state, figure, Floor::compositing,
        [&] {
            set_tokens(cruise.panel.tokens(), cruise_motion(++frame));
            cruise.panel.update();
        },
        [&] { drawn += canvas.refresh(); });
    state.counters["gauges_drawn"] =
        static_cast<double>(drawn) / static_cast<double>(state.iterations());
}

void cruise_4_threads(benchmark::State& state) {
    cruise(state, "cruise_4_threads", 4);
}
BENCHMARK(cruise_4_threads)->UseManualTime()->Unit(benchmark::kMillisecond);

void cruise_1_thread(benchmark::State& state) {
    cruise(state, "cruise_1_thread", 1);
}
BENCHMARK(cruise_1_thread)->UseManualTime()->Unit(benchmark::kMillisecond);

void dimmer_step(benchmark::State& state) {
    CruisePanel cruise;
    std::vector<PlacedGauge> gauges = cruise.placed();
    Renderer renderer(cruise.library, 4);
    PanelCanvas canvas = renderer.panel_canvas(cruise.layout.width, cruise.layout.height,
                                               cruise.layout.background, gauges);
    // The instrument and panel dimmers a step apart, turned back and forth.
    Lamps lamps{.night = true, .instruments = 0.6, .panel = 0.6};
    canvas.refresh(lamps);
    measure(
        state, "dimmer_step", Floor::compositing_and_reading,
        [&] { lamps.instruments = lamps.panel = lamps.panel == 0.6 ? 0.6 + 5.0 / 300 : 0.6; },
        [&] { canvas.refresh(lamps); });
}
BENCHMARK(dimmer_step)->UseManualTime()->Unit(benchmark::kMillisecond);

void png(benchmark::State& state, const char* figure, unsigned workers) {
    CruisePanel cruise;
    Renderer renderer(cruise.library, workers);
    Image image = render_layout(renderer, cruise.panel, cruise.layout, cruise.instances);
    std::size_t bytes = 0;
    measure(state, figure, Floor::png,
            [&] { bytes = encode_png(image, &renderer.workers()).size(); });
    state.counters["bytes"] = static_cast<double>(bytes);
}

void png_4_threads(benchmark::State& state) {
    png(state, "png", 4);
}
BENCHMARK(png_4_threads)->Name("png")->UseManualTime()->Unit(benchmark::kMillisecond);

void png_1_thread(benchmark::State& state) {
    png(state, "png_1_thread", 1);
}
BENCHMARK(png_1_thread)->UseManualTime()->Unit(benchmark::kMillisecond);

void update(benchmark::State& state) {
    CruisePanel cruise;
    measure(state, "update", Floor::none, [&] { cruise.panel.update(); });
}
BENCHMARK(update)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same with the simulator flying behind the panel.
void simulated_update(benchmark::State& state) {
    Simulator simulator;
    CruisePanel cruise(&simulator);
    measure(state, "simulated_update", Floor::none, [&] { cruise.panel.update(); });
}
BENCHMARK(simulated_update)->UseManualTime()->Unit(benchmark::kMicrosecond);

void inflate(benchmark::State& state) {
    int64_t bytes = 0;
    measure(state, "inflate", Floor::none, [&] {
        ModuleBitmaps bitmaps(KAV_MODULE_PATH);
        bytes = 0;
        for (int32_t id : bitmaps.ids()) {
            bytes += static_cast<int64_t>(bitmaps.stored_pixels(id).size());
        }
    });
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(inflate)->UseManualTime()->Unit(benchmark::kMillisecond);

// Seconds kavbench takes to run `arguments`, its standard output and error
// dropped; throws when it fails.
double run_seconds(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(KAV_BENCH_PATH)};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    const int failed = posix_spawn(&child, KAV_BENCH_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        throw std::runtime_error("kavbench " + arguments.back() + " failed");
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void first_render(benchmark::State& state) {
    const std::filesystem::path picture = std::filesystem::temp_directory_path() /
                                          ("kav-first-render-" + std::to_string(getpid()) + ".png");
    double total = 0;
    for (auto _ : state) {
        const double start_up = run_seconds({"--module", KAV_MODULE_PATH, "list"});
        const double seconds =
            run_seconds({"--module", KAV_MODULE_PATH, "render", "-o", picture.string()}) - start_up;
        state.SetIterationTime(seconds);
        total += seconds;
    }
    std::filesystem::remove(picture);
    runs.add("first_render", state.iterations(), total / static_cast<double>(state.iterations()));
}
BENCHMARK(first_render)->UseManualTime()->Unit(benchmark::kMillisecond);

void quality(benchmark::State& state) {
    CruisePanel cruise;
    Renderer renderer(cruise.library);
    PictureDifference difference_from_native;
    for (auto _ : state) {
        Image picture = render_layout(renderer, cruise.panel, cruise.layout, cruise.instances);
        for (std::size_t entry = 0; entry < cruise.layout.gauges.size(); ++entry) {
            const LayoutGauge& placed = cruise.layout.gauges[entry];
            Image native = renderer.render_gauge(cruise.panel.gauge(cruise.instances[entry]));
            difference_from_native += difference(picture, placed.x, placed.y,
                                                 area_average(native, placed.width, placed.height));
        }
    }
    state.counters["psnr_db"] = difference_from_native.psnr();
    decibels["quality"] = difference_from_native.psnr();
}
BENCHMARK(quality)->Iterations(1)->Unit(benchmark::kMillisecond);

// `seconds` in milliseconds, or microseconds below one.
std::string duration_text(double seconds) {
    char text[32];
    if (seconds < 1e-3) {
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    }
    return text;
}

// Each goal against the run's medians: one line each, and whether all hold.
bool report_goals() {
    bool all = true;
    std::printf("\nGoals, from this run's medians:\n");
    for (const Goal& goal : goals) {
        std::string measured;
        std::string wanted;
        bool met = false;
        if (goal.decibels > 0) {
            auto found = decibels.find(goal.figure);
            if (found == decibels.end()) {
                continue;
            }
            met = found->second >= goal.decibels;
            measured = std::to_string(found->second).substr(0, 5) + " dB";
            wanted = "at least " + std::to_string(goal.decibels).substr(0, 4) + " dB";
        } else {
            const double seconds = runs.median(goal.figure);
            if (seconds == 0) {
                continue;
            }
            char text[96];
            if (goal.ratio > 0) {
                const double ratio = seconds / floor_seconds(goal.floor);
                met = ratio <= goal.ratio;
                std::snprintf(text, sizeof text, ", %.2f x", ratio);
                measured = duration_text(seconds) + text;
                std::snprintf(text, sizeof text, "at most %.1f x %s", goal.ratio,
                              floor_name(goal.floor));
            } else {
                met = seconds <= goal.seconds;
                measured = duration_text(seconds);
                std::snprintf(text, sizeof text, "at most %s", duration_text(goal.seconds).c_str());
            }
            wanted = text;
        }
        std::printf("  %-17s %-22s %-36s %s\n", goal.figure.c_str(), measured.c_str(),
                    wanted.c_str(), met ? "met" : "MISSED");
        all = all && met;
    }
    return all;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return report_goals() ? 0 : 1;
}
