// The catalogue of a module's gauges, for a panel builder who should not have
// to read their code: each gauge's size, element chain (kinds, bitmaps,
// places, the tokens each reads by name and unit, calibration tables, turn
// limits, flags), mouse rectangles (boxes, cursors, repeat, the event each
// sends), tooltips, and what can be learnt by running it: what each callback
// rectangle sends and changes when clicked on a fresh panel, the tokens the
// gauge looks up, what its gauge callback sends as the panel opens.
#pragma once

#include "bench/host/module_library.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace kav::bench {

// One line per gauge of the table, in order: its name, size, elements by
// kind, controls, tooltip and the tokens its elements declare.
nlohmann::ordered_json gauge_summary(const ModuleLibrary& library);
std::string gauge_summary_text(const nlohmann::ordered_json& summary);

// What the gauge's declarations hold, as a host reads them: its name, size,
// tooltips, elements, mouse rectangles (a child with a callback marked
// "callback": true) and the checks on them (mouse_checks.h). Throws
// BenchError when the bench cannot build the gauge.
nlohmann::ordered_json gauge_declarations(const GaugeHeader& header, const BitmapSource& bitmaps);

// Everything about gauge `name` of the module at `module`: its place in the
// table, its declarations, and for each callback rectangle what it does. What a control
// does is learnt by clicking it on a panel of its own, over a fresh load of
// the module (module state as declared) with every gauge of the table, in the
// cruise state and without the simulator (so that nothing but module state
// changes what the gauges show), then running one update and comparing every
// gauge's results with those of the same panel left alone. Throws BenchError
// for a gauge the table lacks or the bench cannot build.
nlohmann::ordered_json describe_gauge(const std::filesystem::path& module, std::string_view name);
std::string gauge_text(const nlohmann::ordered_json& gauge);

} // namespace kav::bench
