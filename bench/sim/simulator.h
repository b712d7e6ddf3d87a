// The simulator behind the bench's panel. Before each panel update it takes
// the key events sent since the last one and gives them their effects on the
// tokens, moves the flaps and the engine on, flies the aircraft, and reads the
// navigation receivers from where the aircraft is; the gauges see it all
// through the tokens on their next update.
#pragma once

#include "bench/host/panel.h"
#include "bench/host/scenario.h"
#include "bench/sim/flight.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace kav::bench {

// What the simulated aircraft holds that no token shows.
struct Systems {
    bool avionics_switch = true;
    bool battery = true;
    bool generator = true;
    uint32_t magnetos = 3;     // 0 OFF, 1 right, 2 left, 3 both
    uint32_t dme_receiver = 1; // the receiver whose time to the station dme_time shows
    bool dme_audio[2] = {false, false};
    uint32_t transmitter = 1;    // the COMM set the microphone keys
    bool gps_navigation = false; // the navigation source: NAV, or GPS
    struct Engine {
        bool running = true;
        bool settling = false; // running down to rest or up to its settings
        // What it ran at before it stopped, and runs up to again.
        double rpm = 0, fuel_flow = 0, oil_pressure = 0, manifold_pressure = 0;
    } engine;
};

class Simulator final : public ScenarioSimulator {
  public:
    void step(std::span<const SentEvent> events, double seconds, TokenStore& tokens) override;
    void fly(const FlyOrder& order) override { flight_.order(order); }
    const EventLog& unhandled() const override { return unhandled_; }
    bool knows(uint32_t event_id) const override;
    bool recomputes(uint32_t token) const override {
        return derives(token) && !given_.contains(token);
    }
    void give(std::span<const uint32_t> tokens) override {
        given_.insert(tokens.begin(), tokens.end());
    }
    std::string name() const override { return "the simulator"; }

    const Systems& systems() const { return systems_; }

    // Every event id the model gives an effect or deliberately ignores.
    static std::vector<uint32_t> known_events();
    // Whether the model recomputes the token on every update, so that a value
    // set by hand holds only until then.
    static bool derives(uint32_t token);

  private:
    void advance(std::span<const SentEvent> events, double seconds, TokenStore& tokens);
    void apply(const SentEvent& event, TokenStore& tokens);
    void run_engine(TokenStore& tokens, double seconds);
    void read_receivers(TokenStore& tokens, const AircraftFix& aircraft) const;

    Systems systems_;
    Flight flight_;
    EventLog unhandled_{unhandled_log_length};
    std::set<uint32_t> given_; // a recording's or a feed's: left as they are
};

} // namespace kav::bench
