// The live view's server (kavbench serve): what the panel thread spends per
// update to find and encode what changed, and, over a real kavbench serve of
// the default panel in cruise, the bytes its stream sends per update and the
// processor time it takes with 0 to 8 viewers connected. The served runs
// report counters; their times are only how long each ran.
#include "bench/host/module_library.h"
#include "bench/host/panel.h"
#include "bench/host/panel_layout.h"
#include "bench/host/panel_run.h"
#include "bench/serve/element_view.h"
#include "bench/sim/simulator.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// kavbench serve of the default panel, running, until destroyed.
class ServedPanel {
  public:
    ServedPanel() {
        int output[2];
        if (pipe(output) != 0) {
            throw std::runtime_error("no pipe");
        }
        child_ = fork();
        if (child_ == 0) {
            dup2(output[1], STDOUT_FILENO);
            close(output[0]);
            execl(KAV_BENCH_PATH, "kavbench", "serve", nullptr);
            _exit(127);
        }
        close(output[1]);
        std::string line;
        char c = 0;
        while (read(output[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        close(output[0]);
        port_ = std::stoi(line.substr(line.rfind(':') + 1));
    }
    ~ServedPanel() {
        kill(child_, SIGINT);
        waitpid(child_, nullptr, 0);
    }
    ServedPanel(const ServedPanel&) = delete;
    ServedPanel& operator=(const ServedPanel&) = delete;

    int port() const { return port_; }

    // Seconds of processor time the server has used so far.
    double processor_seconds() const {
        std::ifstream file("/proc/" + std::to_string(child_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(file)), {});
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int index = 3; index <= 15 && fields >> field; ++index) {
            if (index == 14 || index == 15) { // utime, stime
                ticks += std::stod(field);
            }
        }
        return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

  private:
    pid_t child_ = -1;
    int port_ = 0;
};

// A viewer of the stream on a thread of its own, counting the bytes and the
// updates it receives after the first snapshot.
class Viewer {
  public:
    explicit Viewer(int port)
        : thread_([this, port] {
              httplib::Client client("127.0.0.1", port);
              client.set_read_timeout(30s);
              client.Get("/api/stream", [this](const char* data, std::size_t length) {
                  const std::string_view text(data, length);
                  if (snapshot_seen_) {
                      bytes_ += length;
                      for (std::size_t at = text.find("\"n\":"); at != std::string_view::npos;
                           at = text.find("\"n\":", at + 1)) {
                          ++updates_;
                      }
                  } else if (text.find("\"layout\"") != std::string_view::npos) {
                      snapshot_seen_ = true;
                  }
                  return !stopping_;
              });
          }) {}
    ~Viewer() {
        stopping_ = true;
        thread_.join();
    }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    std::size_t bytes() const { return bytes_; }
    std::size_t updates() const { return updates_; }

  private:
    std::atomic<bool> stopping_ = false;
    std::atomic<bool> snapshot_seen_ = false;
    std::atomic<std::size_t> bytes_ = 0;
    std::atomic<std::size_t> updates_ = 0;
    std::thread thread_;
};

// The server's processor time, as a share of one processor, over five
// seconds with state.range(0) viewers; and the bytes a viewer receives per
// update.
void served_default_panel(benchmark::State& state) {
    constexpr auto measured = 5s;
    for (auto _ : state) {
        ServedPanel served;
        std::vector<std::unique_ptr<Viewer>> viewers;
        for (int64_t index = 0; index < state.range(0); ++index) {
            viewers.push_back(std::make_unique<Viewer>(served.port()));
        }
        std::this_thread::sleep_for(2s); // connected, past the snapshots
        const double processor_before = served.processor_seconds();
        const std::size_t bytes_before = viewers.empty() ? 0 : viewers[0]->bytes();
        const std::size_t updates_before = viewers.empty() ? 0 : viewers[0]->updates();
        std::this_thread::sleep_for(measured);
        const double processor = served.processor_seconds() - processor_before;
        state.counters["server_cpu_percent"] =
            100 * processor / std::chrono::duration<double>(measured).count();
        if (!viewers.empty()) {
            const double updates = static_cast<double>(viewers[0]->updates() - updates_before);
            state.counters["stream_bytes_per_update"] =
                static_cast<double>(viewers[0]->bytes() - bytes_before) / std::max(updates, 1.0);
            state.counters["updates_per_second"] =
                updates / std::chrono::duration<double>(measured).count();
        }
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

} // namespace

BENCHMARK_MAIN();
