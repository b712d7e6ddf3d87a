// The default panel in cruise, each figure against the floor: a plain copy of
// the panel's pixel buffer, measured in the same run. Every figure is also
// reported as `floor_x`, its time as a multiple of the floor's.
//   floor             memcpy of the default panel's picture
//   full_cold         a whole picture by a new renderer: every bitmap scaled anew
//   full_cold_2x      the same at twice the size, 4 threads: every face painted
//                     afresh at the size it is shown
//   full_warm         a whole picture, the scaled pictures ready, one thread
//   full_4_threads    the same on 4 threads
//   cruise_4_threads  a frame of a steady cruise (seven gauges moving) into a
//                     kept picture, 4 threads
//   dimmer_step       a frame at night after a dimmer's step, 4 threads: every
//                     picture lit anew
//   png               the picture as a PNG file, 4 threads (png_1_thread: one)
//   update            one panel update of the 28 gauges (simulated_update: with the
//                     simulator flying behind the panel)
//   inflate           every bitmap of KAV.gau inflated and converted
//   quality           not a time: `psnr_db`, the panel against each gauge drawn at
//                     its native size and reduced by area averaging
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

#include <chrono>
#include <cstring>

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
};

double floor_seconds = 0; // the floor's mean, measured first

// Times `work` once per iteration (what `prepare` does first is not timed),
// and reports the mean as a multiple of the floor.
template <class Prepare, class Work>
void measure(benchmark::State& state, Prepare prepare, Work work) {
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
    if (floor_seconds > 0) {
        state.counters["floor_x"] = mean / floor_seconds;
    }
}

template <class Work> void measure(benchmark::State& state, Work work) {
    measure(
        state, [] {}, work);
}

void floor(benchmark::State& state) {
    // The default panel's size.
    const PanelLayout layout = default_panel_layout(gauge_sizes(ModuleLibrary{KAV_MODULE_PATH}));
    const int32_t width = layout.width;
    const int32_t height = layout.height;
    Image from(width, height);
    Image to(width, height);
    const std::size_t bytes =
        static_cast<std::size_t>(cairo_image_surface_get_stride(from.surface())) * height;
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::memcpy(cairo_image_surface_get_data(to.surface()),
                    cairo_image_surface_get_data(from.surface()), bytes);
        benchmark::ClobberMemory();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    floor_seconds = total / static_cast<double>(state.iterations());
    state.counters["floor_x"] = 1;
}
BENCHMARK(floor)->UseManualTime()->Unit(benchmark::kMillisecond);

void full_cold(benchmark::State& state) {
    CruisePanel cruise;
    std::vector<PlacedGauge> gauges = cruise.placed();
    Renderer(cruise.library)
        .render_panel(cruise.layout.width, cruise.layout.height, cruise.layout.background, gauges);
    measure(state, [&] {
        Renderer renderer(cruise.library);
        Image image = renderer.render_panel(cruise.layout.width, cruise.layout.height,
                                            cruise.layout.background, gauges);
        benchmark::DoNotOptimize(image.surface());
    });
}
BENCHMARK(full_cold)->UseManualTime()->Unit(benchmark::kMillisecond);

void full_cold_2x(benchmark::State& state) {
    CruisePanel cruise;
    std::vector<PlacedGauge> gauges =
        placed_gauges(cruise.panel, cruise.layout, cruise.instances, 2);
    measure(state, [&] {
        Renderer renderer(cruise.library, 4);
        Image image = renderer.render_panel(2 * cruise.layout.width, 2 * cruise.layout.height,
                                            cruise.layout.background, gauges);
        benchmark::DoNotOptimize(image.surface());
    });
}
BENCHMARK(full_cold_2x)->UseManualTime()->Unit(benchmark::kMillisecond);

void full(benchmark::State& state, unsigned workers) {
    CruisePanel cruise;
    std::vector<PlacedGauge> gauges = cruise.placed();
    Renderer renderer(cruise.library, workers);
    renderer.render_panel(cruise.layout.width, cruise.layout.height, cruise.layout.background,
                          gauges);
    measure(state, [&] {
        Image image = renderer.render_panel(cruise.layout.width, cruise.layout.height,
                                            cruise.layout.background, gauges);
        benchmark::DoNotOptimize(image.surface());
    });
}

void full_warm(benchmark::State& state) {
    full(state, 1);
}
BENCHMARK(full_warm)->UseManualTime()->Unit(benchmark::kMillisecond);

void full_4_threads(benchmark::State& state) {
    full(state, 4);
}
BENCHMARK(full_4_threads)->UseManualTime()->Unit(benchmark::kMillisecond);

void cruise(benchmark::State& state, unsigned workers) {
    CruisePanel cruise;
    std::vector<PlacedGauge> gauges = cruise.placed();
    Renderer renderer(cruise.library, workers);
    PanelCanvas canvas = renderer.panel_canvas(cruise.layout.width, cruise.layout.height,
                                               cruise.layout.background, gauges);
    canvas.refresh();
    int frame = 0;
    std::size_t drawn = 0;
    measure(
        state,
        [&] {
            set_tokens(cruise.panel.tokens(), cruise_motion(++frame));
            cruise.panel.update();
        },
        [&] { drawn += canvas.refresh(); });
    state.counters["gauges_drawn"] =
        static_cast<double>(drawn) / static_cast<double>(state.iterations());
}

void cruise_4_threads(benchmark::State& state) {
    cruise(state, 4);
}
BENCHMARK(cruise_4_threads)->UseManualTime()->Unit(benchmark::kMillisecond);

void cruise_1_thread(benchmark::State& state) {
    cruise(state, 1);
}
BENCHMARK(cruise_1_thread)->UseManualTime()->Unit(benchmark::kMillisecond);

void dimmer_step(benchmark::State& state) {
    CruisePanel cruise;
    std::vector<PlacedGauge> gauges = cruise.placed();
    Renderer renderer(cruise.library, 4);
    PanelCanvas canvas = renderer.panel_canvas(cruise.layout.width, cruise.layout.height,
                                               cruise.layout.background, gauges);
    // The instrument and panel dimmers a step apart, turned back and forth.
    PanelLights lights{.lighting = Lighting::night, .instruments = 0.6, .panel = 0.6};
    canvas.refresh(lights);
    measure(
        state,
        [&] { lights.instruments = lights.panel = lights.panel == 0.6 ? 0.6 + 5.0 / 300 : 0.6; },
        [&] { canvas.refresh(lights); });
}
BENCHMARK(dimmer_step)->UseManualTime()->Unit(benchmark::kMillisecond);

void png(benchmark::State& state, unsigned workers) {
    CruisePanel cruise;
    Renderer renderer(cruise.library, workers);
    Image image = render_layout(renderer, cruise.panel, cruise.layout, cruise.instances);
    std::size_t bytes = 0;
    measure(state, [&] { bytes = encode_png(image, &renderer.workers()).size(); });
    state.counters["bytes"] = static_cast<double>(bytes);
}

void png_4_threads(benchmark::State& state) {
    png(state, 4);
}
BENCHMARK(png_4_threads)->Name("png")->UseManualTime()->Unit(benchmark::kMillisecond);

void png_1_thread(benchmark::State& state) {
    png(state, 1);
}
BENCHMARK(png_1_thread)->UseManualTime()->Unit(benchmark::kMillisecond);

void update(benchmark::State& state) {
    CruisePanel cruise;
    measure(state, [&] { cruise.panel.update(); });
}
BENCHMARK(update)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same with the simulator flying behind the panel.
void simulated_update(benchmark::State& state) {
    Simulator simulator;
    CruisePanel cruise(&simulator);
    measure(state, [&] { cruise.panel.update(); });
}
BENCHMARK(simulated_update)->UseManualTime()->Unit(benchmark::kMicrosecond);

void inflate(benchmark::State& state) {
    measure(state, [] {
        ModuleBitmaps bitmaps(KAV_MODULE_PATH);
        for (int32_t id : bitmaps.ids()) {
            benchmark::DoNotOptimize(bitmaps.find(id));
        }
    });
}
BENCHMARK(inflate)->UseManualTime()->Unit(benchmark::kMillisecond);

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
}
BENCHMARK(quality)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
