// The catalogue of a module's gauges, for a panel builder who should not have
// to read their code: each gauge's size, element chain (kinds, bitmaps,
// places, the tokens each reads by name and unit, calibration tables, turn
// limits, flags), mouse rectangles (boxes, cursors, repeat, the event each
// sends), tooltips, and what can be learnt by running it: what each callback
// rectangle sends and changes when clicked on a fresh panel, the tokens the
// gauge looks up, what its gauge callback sends as the panel opens.
#pragma once

#include "bench/host/module_library.h"
#include "bench/host/mouse_checks.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A finding of the mouse checks: {"fault", "rectangle" (when it names one),
// "text"}.
nlohmann::ordered_json finding_json(const MouseFinding& finding);

// Everything about gauge `name` of `library`: its place in the table, its
// declarations, and for each callback rectangle what it does. What a control
// does is learnt by clicking it on a panel of its own, over the library with
// its state put back as loaded (module state as declared, as on a fresh
// load) with every gauge of the table, in the cruise state and without the
// simulator (so that nothing but module state changes what the gauges show),
// then running one update and comparing every gauge's results with those of
// the same panel left alone. No panel may drive the library meanwhile; it is
// left as loaded. Throws BenchError for a gauge the table lacks or the bench
// cannot build.
nlohmann::ordered_json describe_gauge(ModuleLibrary& library, std::string_view name);
std::string gauge_text(const nlohmann::ordered_json& gauge);

// Each gauge's entry in the catalogue (describe_gauge), by name.
using GaugeCatalogue = std::map<std::string, nlohmann::ordered_json>;

// The entries of the gauges named, each described as describe_gauge does.
GaugeCatalogue describe_gauges(ModuleLibrary& library, const std::vector<std::string>& names);

// One line on a mouse rectangle of describe_gauge's "mouse" list, as a legend
// gives it: its kind, box, cursor, tooltip, repeat, what a click sends, and
// for a callback the elements a click changes, gauge by gauge; none for an
// entry without a box (an end).
std::optional<std::string> mouse_rect_legend(const nlohmann::ordered_json& rect);

} // namespace kav::bench
