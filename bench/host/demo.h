// The bench's built-in run: every gauge the module has, from a start state,
// printed readably.
#pragma once

#include "bench/host/module_library.h"
#include "bench/host/scenario.h"

#include <nlohmann/json.hpp>

#include <string>

namespace kav::bench {

// A scenario over one instance of every gauge of the library, with
// `simulator` behind the panel (or none): from `start`, a second of updates,
// then a dump labelled with the start state's name.
nlohmann::json run_demo(ModuleLibrary& library, const Start& start,
                        ScenarioSimulator* simulator = nullptr);

// A dump as lines of text: each gauge, then its elements' results and the
// events sent.
std::string describe_dump(const nlohmann::json& dump);

} // namespace kav::bench
