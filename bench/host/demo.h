// The bench's built-in run: every gauge the module has, in cruise, printed
// readably.
#pragma once

#include "bench/host/module_library.h"
#include "bench/host/scenario.h"

#include <nlohmann/json.hpp>

#include <span>
#include <string>

namespace kav::bench {

// A scenario over one instance of every gauge of the library, with
// `simulator` behind the panel (or none): the cruise state, then `settings`
// over it, a second of updates, then a dump labelled "cruise".
nlohmann::json run_demo(ModuleLibrary& library, std::span<const TokenSetting> settings = {},
                        ScenarioSimulator* simulator = nullptr);

// A dump as lines of text: each gauge, then its elements' results and the
// events sent.
std::string describe_dump(const nlohmann::json& dump);

} // namespace kav::bench
