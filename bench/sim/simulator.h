// The simulator behind the bench's panel. Before each panel update it takes
// the key events sent since the last one and gives them their effects, runs
// the engine and the electrical system, moves the flaps, flies the aircraft,
// and reads the navigation receivers and the marker beacons from where the
// aircraft is; the gauges see it all through the tokens on their next update.
#pragma once

#include "bench/host/panel.h"
#include "bench/host/scenario.h"
#include "bench/sim/engine.h"
#include "bench/sim/flight.h"
#include "bench/sim/kept_token.h"
#include "bench/sim/navigation.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace kav::bench {

// The switches and selectors the simulator keeps that no token shows; each
// starts where the module's own control starts.
struct Systems {
    bool avionics_switch = true;
    bool battery = true;
    bool generator = true;
    uint32_t magnetos = 3;     // 0 OFF, 1 right, 2 left, 3 both
    uint32_t dme_receiver = 1; // the receiver whose time to the station dme_time shows
    bool dme_audio[2] = {false, false};
    uint32_t transmitter = 1;    // the COMM set the microphone keys
    bool gps_navigation = false; // the navigation source: NAV, or GPS
    bool starting = false;       // START pressed since the last step
};

class Simulator final : public ScenarioSimulator {
  public:
    void step(std::span<const SentEvent> events, double seconds, TokenStore& tokens) override;
    // Throws BenchError for a station the world lacks.
    void fly(const FlyOrder& order) override;
    const EventLog& unhandled() const override { return unhandled_; }
    bool knows(uint32_t event_id) const override;
    bool recomputes(uint32_t token) const override {
        return derives(token) && !given_.contains(token);
    }
    void give(std::span<const uint32_t> tokens) override {
        given_.insert(tokens.begin(), tokens.end());
    }
    std::string name() const override { return "the simulator"; }
    void module_loaded(TokenStore& tokens) override;

    const Systems& systems() const { return systems_; }
    const Engine& engine() const { return engine_; }
    const Aircraft& aircraft() const { return flight_.aircraft(); }

    // Every event id the model gives an effect or deliberately ignores.
    static std::vector<uint32_t> known_events();
    // Whether the model recomputes the token on every update, so that a value
    // set by hand holds only until then (or, for the engine's readings, is
    // where they move on from).
    static bool derives(uint32_t token);

  private:
    void advance(std::span<const SentEvent> events, double seconds, TokenStore& tokens);
    void apply(const SentEvent& event, TokenStore& tokens);
    void read_receivers(TokenStore& tokens, const AircraftFix& aircraft) const;

    Systems systems_;
    Engine engine_;
    Flight flight_;
    KeptToken ignition_key_{token::ignition_key};
    EventLog unhandled_{unhandled_log_length};
    std::set<uint32_t> given_; // a recording's or a feed's: left as they are
};

} // namespace kav::bench
