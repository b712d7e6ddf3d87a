// The live view's server (kavbench serve): what the panel thread spends per
// update to find and encode what changed, and, over a real kavbench serve of
// the default panel in cruise, the bytes its stream sends per update and the
// processor time it takes with 0 to 8 viewers connected, then a crowd of 200
// or 1000 viewers (the most it takes) and 50 slow connections against a
// normal client. The served
// runs report counters; their times are only how long each ran.
#include "bench/host/module_library.h"
#include "bench/host/panel.h"
#include "bench/host/panel_layout.h"
#include "bench/host/panel_run.h"
#include "bench/serve/element_view.h"
#include "bench/sim/simulator.h"
#include "tests/http/http_client.h"
#include "tests/http/served_process.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

using namespace kav::bench;
using namespace std::chrono_literals;

// One update of the default panel in cruise with the simulator behind it,
// then what the live view sends of it: every element's view compared with the
// one before, the changes as JSON text.
void update_and_encode(benchmark::State& state) {
    Simulator simulator;
    ModuleLibrary library(KAV_MODULE_PATH);
    Panel panel(library, &simulator);
    const PanelLayout layout = default_panel_layout(gauge_sizes(library));
    const std::vector<std::size_t> instances = run_panel(
        panel, layout, {.scenario = std::nullopt, .overrides = {}, .simulator = &simulator});
    std::vector<std::vector<ElementView>> views;
    for (std::size_t instance : instances) {
        views.push_back(views_of(panel.gauge(instance), nullptr));
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        panel.update();
        nlohmann::json changes = nlohmann::json::array();
        for (std::size_t entry = 0; entry < instances.size(); ++entry) {
            std::vector<ElementView> now = views_of(panel.gauge(instances[entry]), &views[entry]);
            for (std::size_t index = 0; index < now.size(); ++index) {
                nlohmann::json change = view_change_json(views[entry][index], now[index]);
                if (!change.empty()) {
                    changes.push_back({entry, index, change});
                }
            }
            views[entry] = std::move(now);
        }
        bytes += changes.dump().size();
    }
    state.counters["element_bytes_per_update"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(update_and_encode)->Unit(benchmark::kMicrosecond);

double seconds(std::chrono::steady_clock::duration time) {
    return std::chrono::duration<double>(time).count();
}

// The server's processor time, as a share of one processor, over five
// seconds with state.range(0) viewers; and the bytes a viewer receives per
// update.
void served_default_panel(benchmark::State& state) {
    constexpr auto measured = 5s;
    for (auto _ : state) {
        ServedProcess served(KAV_BENCH_PATH, {"serve"});
        const StreamCrowd viewers(served.port(), static_cast<std::size_t>(state.range(0)));
        std::this_thread::sleep_for(2s); // connected, past the snapshots
        const double processor_before = served.processor_seconds();
        const std::size_t bytes_before =
            viewers.size() == 0 ? 0 : viewers.viewer(0).tick_bytes.load();
        const int updates_before = viewers.size() == 0 ? 0 : viewers.viewer(0).updates.load();
        std::this_thread::sleep_for(measured);
        const double processor = served.processor_seconds() - processor_before;
        state.counters["server_cpu_percent"] = 100 * processor / seconds(measured);
        if (viewers.size() > 0) {
            const double updates = viewers.viewer(0).updates - updates_before;
            state.counters["stream_bytes_per_update"] =
                static_cast<double>(viewers.viewer(0).tick_bytes - bytes_before) /
                std::max(updates, 1.0);
            state.counters["updates_per_second"] = updates / seconds(measured);
        }
        served.stop(SIGINT, 60s);
    }
}
BENCHMARK(served_default_panel)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->ArgName("viewers")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Connections that send their headers a byte at a time and never end them,
// opened again whenever the server cuts one at its deadline: a slowloris.
class SlowClients {
  public:
    SlowClients(int port, int count)
        : thread_([this, port, count] {
              std::vector<std::unique_ptr<RawConnection>> open(static_cast<std::size_t>(count));
              while (!stopping_) {
                  for (std::unique_ptr<RawConnection>& connection : open) {
                      if (!connection || !connection->send("a")) {
                          connection = std::make_unique<RawConnection>(port);
                          connection->send("GET / HTTP/1.1\r\nX-Slow: ");
                      }
                  }
                  std::this_thread::sleep_for(200ms);
              }
          }) {}
    ~SlowClients() {
        stopping_ = true;
        thread_.join();
    }
    SlowClients(const SlowClients&) = delete;
    SlowClients& operator=(const SlowClients&) = delete;

  private:
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

// kavbench serve of the default panel in cruise with state.range(0) viewers
// of the stream and 50 slow connections: the updates a second the slowest
// viewer receives, how long a normal client waits for the page, the state
// and a click (the longest of 20 of each), the server's processor time, and
// how long it takes to stop on Ctrl-C.
void crowded_server(benchmark::State& state) {
    constexpr auto measured = 5s;
    for (auto _ : state) {
        ServedProcess served(KAV_BENCH_PATH, {"serve"});
        const SlowClients slow(served.port(), 50);
        const StreamCrowd viewers(served.port(), static_cast<std::size_t>(state.range(0)));
        if (!viewers.each_has(1, 60s)) {
            state.SkipWithError("not every viewer was served its snapshot");
            return;
        }
        const double processor_before = served.processor_seconds();
        const int updates_before = viewers.least_updates();
        const HttpClient client(served.port());
        double page = 0;
        double snapshot = 0;
        double click = 0;
        auto timed = [](double& longest, const auto& request) {
            const auto start = std::chrono::steady_clock::now();
            request();
            longest = std::max(longest, seconds(std::chrono::steady_clock::now() - start));
        };
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < 20; ++round) {
            timed(page, [&] { client.get("/"); });
            timed(snapshot, [&] { client.get("/api/state"); });
            timed(click, [&] {
                client.post("/api/mouse", R"({"action": "press", "x": 1200, "y": 700})");
                client.post("/api/mouse", R"({"action": "release"})");
            });
            std::this_thread::sleep_until(start + (round + 1) * measured / 20);
        }
        std::this_thread::sleep_until(start + measured);
        state.counters["updates_per_second"] =
            (viewers.least_updates() - updates_before) / seconds(measured);
        state.counters["server_cpu_percent"] =
            100 * (served.processor_seconds() - processor_before) / seconds(measured);
        state.counters["page_ms"] = 1000 * page;
        state.counters["state_ms"] = 1000 * snapshot;
        state.counters["click_ms"] = 1000 * click;
        state.counters["stop_seconds"] = served.stop(SIGINT, 60s).seconds;
    }
}
BENCHMARK(crowded_server)
    ->Arg(200)
    ->Arg(1000)
    ->ArgName("viewers")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
