// The bench's built-in run: every gauge the module has, in cruise, printed
// readably.
#pragma once

#include "bench/host/module_library.h"

#include <nlohmann/json.hpp>

#include <string>

namespace kav::bench {

// A scenario over one instance of every gauge of the library: a cruise state,
// a second of updates, then a dump labelled "cruise".
nlohmann::json run_demo(ModuleLibrary& library);

// A dump as lines of text: each gauge, then its elements' results and the
// events sent.
std::string describe_dump(const nlohmann::json& dump);

} // namespace kav::bench
