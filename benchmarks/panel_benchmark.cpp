// The default panel in cruise: one panel update of its 28 gauges, passive and
// with the simulator flying behind it, and one drawing of the whole panel
// picture.
#include "bench/host/module_library.h"
#include "bench/host/panel.h"
#include "bench/render/panel_layout.h"
#include "bench/render/panel_run.h"
#include "bench/render/renderer.h"
#include "bench/sim/simulator.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kav::bench;

// The default panel built and brought to cruise, with the simulator behind it
// or none.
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
};

void panel_update(benchmark::State& state) {
    CruisePanel cruise;
    for (auto _ : state) {
        cruise.panel.update();
    }
}
BENCHMARK(panel_update)->Unit(benchmark::kMicrosecond);

void simulated_panel_update(benchmark::State& state) {
    Simulator simulator;
    CruisePanel cruise(&simulator);
    for (auto _ : state) {
        cruise.panel.update();
    }
}
BENCHMARK(simulated_panel_update)->Unit(benchmark::kMicrosecond);

void panel_render(benchmark::State& state) {
    CruisePanel cruise;
    Renderer renderer(cruise.library.bitmaps());
    // The first drawing converts every bitmap once; measure the drawings after.
    render_layout(renderer, cruise.panel, cruise.layout, cruise.instances);
    for (auto _ : state) {
        Image image = render_layout(renderer, cruise.panel, cruise.layout, cruise.instances);
        benchmark::DoNotOptimize(image.surface());
    }
}
BENCHMARK(panel_render)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
