// FlightGear as the simulation behind the panel. Before each update it takes
// FlightGear's newest line (the kavbench protocol over UDP) and sets every
// token the feed table knows, and it turns the key events the module sent
// into commands on FlightGear's property interface, from the command table.
// Tokens FlightGear does not send, and the events it has no counterpart for,
// are the bench's simulator's, which runs beneath with FlightGear's tokens
// given to it. Nothing here waits on the network.
#pragma once

#include "bench/flightgear/command_table.h"
#include "bench/flightgear/feed_table.h"
#include "bench/flightgear/property_link.h"
#include "bench/net/line_receiver.h"
#include "bench/sim/simulator.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

struct FlightGearOptions {
    std::string bind = "127.0.0.1"; // where FlightGear's lines are received
    uint16_t port = 5500;           // ... on this UDP port
    std::string host = "127.0.0.1"; // where FlightGear's property interface listens
    uint16_t props = 5501;          // ... on this TCP port
    // Updates run at the panel's pace in real time (a run or a drawing;
    // the live view keeps its own pace).
    bool paced = false;
};

// "port=5500,props=5501,host=192.168.1.20,bind=0.0.0.0", each key optional,
// over the defaults. Throws BenchError naming the key or value at fault.
FlightGearOptions parse_flightgear_options(std::string_view text);

class FlightGearSimulation final : public ScenarioSimulator {
  public:
    // A setting FlightGear has not shown yet is held on the panel this long,
    // then FlightGear's reading is taken whatever it says.
    static constexpr double hold_seconds = 2;
    // Data is "arriving" while a line came within this long.
    static constexpr double quiet_seconds = 1;

    // Binds the UDP port and starts connecting to the property interface.
    // Throws BenchError when the port cannot be bound.
    explicit FlightGearSimulation(const FlightGearOptions& options);

    void step(std::span<const SentEvent> events, double seconds, TokenStore& tokens) override;
    // FlightGear flies itself: a fly step is refused.
    void fly(const FlyOrder& order) override;
    const EventLog& unhandled() const override { return bench_.unhandled(); }
    bool knows(uint32_t event_id) const override;
    bool recomputes(uint32_t token) const override;
    void give(std::span<const uint32_t> tokens) override;
    nlohmann::json status() const override;
    std::string name() const override { return "FlightGear"; }
    // FlightGear's switches, key and selectors are set where the fresh
    // module's stand, as the bench's simulator sets its own.
    void module_loaded(TokenStore& tokens) override;

    uint16_t port() const { return lines_.port(); }
    // Lines taken from FlightGear, and those refused.
    uint64_t lines_taken() const { return lines_taken_; }
    uint64_t lines_refused() const { return lines_refused_; }

  private:
    struct Held {
        TokenSetting setting;
        double until; // in the steps' seconds
    };
    struct Timed {
        std::string line;
        double at;
    };

    void take_newest_line();
    void command(const SentEvent& event, const flightgear::CommandRow& row, TokenStore& tokens);
    void show_feed(TokenStore& tokens);
    void send_due();
    void pace(double seconds);

    FlightGearOptions options_;
    Simulator bench_;
    LineReceiver lines_;
    PropertyLink link_;
    std::optional<flightgear::FeedLine> latest_;
    std::set<uint32_t> given_; // a recording's: FlightGear's readings of them are not shown
    flightgear::CommandMemory memory_;
    std::vector<Held> held_;
    std::vector<Timed> timed_;
    double now_ = 0; // the steps' seconds
    uint64_t lines_taken_ = 0;
    uint64_t lines_refused_ = 0;
    std::string last_refusal_;
    std::optional<std::chrono::steady_clock::time_point> last_line_at_;
    std::optional<std::chrono::steady_clock::time_point> next_update_;
};

} // namespace kav::bench
