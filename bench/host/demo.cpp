/*
 * Runs a fixed scenario over every gauge of a library and, separately, turns a dump into readable
 * text. The run is built from the same steps a scenario holds and goes through the ordinary
 * scenario runner. The printer relies on the dump's JSON keys: a required one that is absent
 * throws, while the event lists and an event's name may be missing.
 */
#include "bench/host/demo.h"

#include "bench/host/panel.h"
#include "bench/host/scenario.h"

#include <iomanip>
#include <sstream>
#include <string_view>

namespace kav::bench {
namespace {

// Only floating-point values are rounded: 3.14159 prints as 3.14, while an integer 3 stays 3 and a
// string keeps its JSON quotes.
void describe_value(std::ostringstream& out, const char* name, const nlohmann::json& value) {
    out << "  " << name << ' ';
    if (value.is_number_float()) {
        out << std::fixed << std::setprecision(2) << value.get<double>();
    } else {
        out << value.dump();
    }
}

} // namespace

nlohmann::json run_demo(ModuleLibrary& library, const Start& start, ScenarioSimulator* simulator) {
    Scenario scenario{.source = "built-in readout", .gauges = library.gauge_names()};
    // The updates must precede the dump, which records the panel as they leave it.
    scenario.steps.push_back({UpdateStep{Panel::updates_per_second}, "one second"});
    scenario.steps.push_back(
        {DumpStep{.label = start_state_name(start.state), .all_tokens = false, .tokens = {}},
         "dump"});
    Panel panel(library, simulator);
    return run_scenario(scenario, panel, simulator, start);
}

std::string describe_dump(const nlohmann::json& dump) {
    std::ostringstream out;
    out << "== " << dump.at("label").get<std::string>() << " at " << std::fixed
        << std::setprecision(2) << dump.at("time").get<double>() << " s\n";
    for (const auto& gauge : dump.at("gauges")) {
        out << gauge.at("name").get<std::string>() << " (gauge " << gauge.at("gauge") << ")\n";
        for (const auto& element : gauge.at("elements")) {
            out << "  " << std::setw(2) << element.at("index").get<int>() << ' ' << std::left
                << std::setw(7) << element.at("kind").get<std::string>() << std::right;
            // Prints whatever other fields the element has, so a new kind of result needs no
            // change here.
            for (const auto& [name, value] : element.items()) {
                if (name != "index" && name != "kind") {
                    describe_value(out, name.c_str(), value);
                }
            }
            out << '\n';
        }
    }
    for (const char* list : {"events", "unhandled"}) {
        if (!dump.contains(list)) {
            continue;
        }
        for (const auto& event : dump.at(list)) {
            // Compared as a string_view to match the text; two plain char pointers would compare
            // addresses.
            out << (list == std::string_view("events") ? "event " : "unhandled event ")
                << event.at("id").get<std::string>();
            if (event.contains("name")) {
                out << ' ' << event.at("name").get<std::string>();
            }
            out << " value " << event.at("value") << '\n';
        }
    }
    return out.str();
}

} // namespace kav::bench
