// The panel thread of the live view: it loads the module (from a fresh copy
// of the file, so that a rebuild can replace the file while it runs), builds
// the layout's gauges over the simulator, runs the update loop at the host's
// 18 updates a second, carries out the commands the page sends, plays a
// scenario, reloads when the module or the layout file changes (each module
// tried in a child process first, while the panel before runs on), and publishes
// what the page draws through the hub. It is the only thread that calls into
// the module.
#pragma once

#include "bench/host/gauge_bitmaps.h"
#include "bench/host/repeat_timing.h"
#include "bench/host/scenario.h"
#include "bench/render/lighting.h"
#include "bench/serve/live_hub.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace kav::bench {

struct LiveSettings {
    std::filesystem::path module; // watched; each load copies it first
    // kavbench, which tries each copy in a child process (a run of one
    // update on the layout) before it is loaded here: a module that crashes
    // or hangs there is refused and the panel loaded before runs on.
    std::filesystem::path program;
    std::optional<std::filesystem::path> panel; // a layout file, watched; none: the default panel
    std::optional<Scenario> scenario;           // played from the first update
    // The simulation behind the panel, across reloads; none: the panel is
    // passive.
    std::unique_ptr<ScenarioSimulator> simulation;
    bool paused = false; // the loop starts paused
    bool night = false;  // the page first draws the panel at night
    int speed = 1; // panel updates a tick of the loop: the clock and the flight N times faster
    RepeatTiming repeat{}; // of a held rectangle that repeats, in the viewers' seconds
    // Each update recorded into this FILE.csv, with FILE.events.csv and
    // FILE.json beside it (SessionRecording); none: nothing recorded.
    std::optional<std::filesystem::path> record{};
    // Where the UDP input of encoder boxes and scripts is received (a line a
    // datagram, input_command); none: no input.
    struct Input {
        std::string address = "127.0.0.1";
        uint16_t port = 0; // 0: one the system finds free
    };
    std::optional<Input> input{};
    // The editor's commands taken, which save the layout file `panel`; a
    // file not yet there starts as an empty panel of new_layout_size.
    bool edit = false;
    // Told each reload's result, a line for the terminal; may be empty.
    std::function<void(const std::string&)> report{};
};

// The panel a file not yet there starts as, under the editor: a tablet's
// screen, in the default panel's paint.
inline constexpr Size new_layout_size{1280, 800};

class LiveSession {
  public:
    // Starts the panel thread and waits for its first load: the module, the
    // layout, the gauges, the cruise state, the panel opened and, without a
    // scenario, one update. Throws BenchError when that load fails.
    LiveSession(LiveHub& hub, LiveSettings settings);
    // Stops the loop; the panel thread then closes the panel and the module.
    ~LiveSession();
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    // The UDP input's port; 0 without one.
    uint16_t input_port() const { return input_port_; }

  private:
    class Loop;

    uint16_t input_port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

} // namespace kav::bench
