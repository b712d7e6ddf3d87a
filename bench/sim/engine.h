// The engine of a light single and the systems around it: a fixed-pitch
// propeller on a four-cylinder piston engine of about 160 hp, its fuel from
// two wing tanks through an engine-driven and an electric pump, and a 28-volt
// electrical system with a battery and a generator. A small model, each
// reading a formula of the throttle, mixture, magnetos and altitude with a lag
// where a real gauge lags (README: The engine and its systems).
#pragma once

#include "bench/host/token_store.h"
#include "bench/sim/kept_token.h"
#include "bench/sim/token_numbers.h"

#include <cstdint>

namespace kav::bench {

// The engine's controls and what it runs in.
struct EngineInputs {
    double throttle = 0;   // 0 closed to 1 full
    double mixture = 0;    // 0 idle cut-off to 1 full rich
    uint32_t magnetos = 3; // 0 OFF, 1 right, 2 left, 3 both
    bool bus_powered = false;
    bool generator = false;     // the generator switch
    bool electric_pump = false; // the fuel pump switch
    double altitude = 0;        // pressure altitude, feet
    double electrical_load = 0; // amperes drawn from the bus besides the engine's own
};

class Engine {
  public:
    // The starter: a stopped engine with a magneto on, the bus powered, fuel
    // and the mixture above cut-off runs.
    void start(const EngineInputs& inputs, const TokenStore& tokens);
    // The engine runs on for `seconds`, writing its tokens: rpm, manifold
    // pressure, fuel flow, EGT, CHT, oil temperature and pressure, fuel
    // pressure, the tanks as they burn, the outside air temperature, the bus
    // voltage and the battery's current. Each of them set since its last write
    // is taken up as the engine's state before it moves on.
    void step(const EngineInputs& inputs, double seconds, TokenStore& tokens);

    bool running() const { return running_; }
    // The power the engine gives, as a fraction of its rated power at sea level.
    double power() const { return power_; }
    // The bus is powered by the generator.
    bool charging() const { return charging_; }

  private:
    void take_up(const TokenStore& tokens);

    bool started_ = false; // the first step takes the tokens up
    bool running_ = false;
    bool charging_ = false;
    double power_ = 0;
    struct State {
        double rpm = 0;
        double manifold = 0;        // inches of mercury
        double egt = 0;             // degrees Fahrenheit
        double cht = 0;             // degrees Celsius
        double oil_temperature = 0; // degrees Celsius
        double oil_pressure = 0;    // pounds per square inch
        double fuel_pressure = 0;   // pounds per square inch
        double fuel_left = 0;       // litres
        double fuel_right = 0;
    } state_;
    KeptToken rpm_{token::engine_rpm};
    KeptToken manifold_{token::manifold_pressure};
    KeptToken egt_{token::exhaust_gas_temperature};
    KeptToken cht_{token::cylinder_head_temperature};
    KeptToken oil_temperature_{token::oil_temperature};
    KeptToken oil_pressure_{token::oil_pressure};
    KeptToken fuel_pressure_{token::fuel_pressure};
    KeptToken fuel_left_{token::fuel_left};
    KeptToken fuel_right_{token::fuel_right};
};

} // namespace kav::bench
