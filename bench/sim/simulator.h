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
#include <span>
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
    // The module was loaded afresh: its switches, key and selectors stand at
    // their first positions again, and so do the simulator's.
    void module_loaded(TokenStore& tokens);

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
    void apply(const SentEvent& event, TokenStore& tokens);
    void read_receivers(TokenStore& tokens, const AircraftFix& aircraft) const;

    Systems systems_;
    Engine engine_;
    Flight flight_;
    KeptToken ignition_key_{token::ignition_key};
    EventLog unhandled_{unhandled_log_length};
};

} // namespace kav::bench
