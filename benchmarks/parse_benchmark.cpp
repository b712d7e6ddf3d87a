// What the bench reads from outside, parsed at the largest size an input may
// have (InputLimits: 16 MiB), to show the parsers linear in their input:
//   scenario/N       a scenario of N bytes of set, update, press, dump and
//                    ramp steps, parsed and checked (parse_scenario)
//   json_objects/N   N bytes of a JSON array of empty objects, the worst case
//                    for a parser that keeps more than the path it is at
//   panel_layout/N   a panel layout of N bytes of gauge lines
//   recording/N      a recording of N bytes of rows of five tokens
// Each reports bytes_per_second; a linear parser takes as long per byte at
// 1 MiB as at 16.
#include "bench/host/error.h"
#include "bench/host/flight_recording.h"
#include "bench/host/input.h"
#include "bench/host/panel_layout.h"
#include "bench/host/scenario.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace {

using namespace kav::bench;

constexpr std::size_t largest = InputLimits{}.max_bytes;

// `piece` repeated, between `head` and `tail`, to just under `size` bytes.
std::string filled(const std::string& head, const std::string& piece, const std::string& separator,
                   const std::string& tail, std::size_t size) {
    std::string text = head;
    for (bool first = true; text.size() + separator.size() + piece.size() + tail.size() < size;
         first = false) {
        if (!first) {
            text += separator;
        }
        text += piece;
    }
    return text + tail;
}

void run(benchmark::State& state, const std::string& text, auto parse) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

void scenario(benchmark::State& state) {
    const std::string text =
        filled(R"({"gauges": ["KAVAirspeed", "KAVRadioNav1"], "steps": [)"
               "\n",
               R"({"set": {"airspeed": 120.5, "nav1_active_frequency": "112.80"}}, {"update": 18},)"
               R"( {"press": {"gauge": 1, "x": 872, "y": 111}}, {"hold": 3}, {"release": {}},)"
               R"( {"ramp": {"token": "airspeed", "to": 140, "updates": 9}},)"
               R"( {"dump": {"label": "tuned", "tokens": ["airspeed"]}})",
               ",\n", "]}\n", static_cast<std::size_t>(state.range(0)));
    run(state, text, [](const std::string& text) { return parse_scenario(text, "bench.json"); });
}

void json_objects(benchmark::State& state) {
    const std::string text = filled("[", "{}", ",", "]", static_cast<std::size_t>(state.range(0)));
    run(state, text, [](const std::string& text) { return parse_json(text, InputLimits{}); });
}

void panel_layout(benchmark::State& state) {
    const std::map<std::string, Size> gauges = {{"KAVAirspeed", {471, 470}}};
    const std::string text = filled("panel 1000 1000 #000000\n", "gauge KAVAirspeed 10 20 100 100",
                                    "\n", "\n", static_cast<std::size_t>(state.range(0)));
    run(state, text,
        [&](const std::string& text) { return parse_panel_layout(text, "bench.panel", gauges); });
}

void recording(benchmark::State& state) {
    const std::string text =
        filled("airspeed,altitude,vertical_speed,heading,nav1_active_frequency\n",
               "110.5,4500,12,270.25,112.80", "\n", "\n", static_cast<std::size_t>(state.range(0)));
    run(state, text,
        [](const std::string& text) { return parse_flight_recording(text, "bench.csv"); });
}

constexpr int64_t mebibyte = 1 << 20;

BENCHMARK(scenario)->Arg(mebibyte)->Arg(4 * mebibyte)->Arg(largest)->Unit(benchmark::kMillisecond);
BENCHMARK(json_objects)
    ->Arg(mebibyte)
    ->Arg(4 * mebibyte)
    ->Arg(largest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(panel_layout)
    ->Arg(mebibyte)
    ->Arg(4 * mebibyte)
    ->Arg(largest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(recording)->Arg(mebibyte)->Arg(4 * mebibyte)->Arg(largest)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
