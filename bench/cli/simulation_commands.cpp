// The simulations kavbench runs besides the bench's own (FlightGear), and
// `events`: what each simulation does with the module's key events.
#include "bench/cli/commands.h"

#include "bench/flightgear/command_table.h"
#include "bench/flightgear/flightgear_simulation.h"
#include "bench/host/error.h"
#include "bench/host/event_dictionary.h"
#include "bench/host/text.h"
#include "bench/sim/simulator.h"

#include <iostream>

namespace kav::bench {
namespace {

// Accepts the exact, case-sensitive name "flightgear" alone, and tests it before the options are
// parsed, so a wrong name is reported even when the options are wrong too.
std::unique_ptr<ScenarioSimulator> make_simulation(std::string_view name, std::string_view options,
                                                   bool paced) {
    if (name != "flightgear") {
        throw BenchError("--sim: no simulation named " + std::string(name));
    }
    FlightGearOptions chosen = parse_flightgear_options(options);
    // Set after the parse, so the caller's pacing wins over whatever the parse left in this field.
    chosen.paced = paced;
    return std::make_unique<FlightGearSimulation>(chosen);
}

// Each event of the dictionary, with what the bench's simulator and
// FlightGear do with it.
nlohmann::ordered_json events_json() {
    const std::vector<uint32_t> bench_known = Simulator::known_events();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const EventInfo& info : event_dictionary()) {
        const flightgear::CommandRow* command = flightgear::find_command(info.id);
        const bool bench = std::ranges::find(bench_known, info.id) != bench_known.end();
        // Ends in one of three shapes that print_events tells apart: an object whose "sets" holds
        // text (a command row exists), an object with a null "sets" and a "note" (only the bench
        // knows the event), or plain null (neither does).
        nlohmann::ordered_json flightgear = nullptr;
        if (command != nullptr) {
            flightgear = {{"sets", command->what}};
        } else if (bench) {
            flightgear = {{"sets", nullptr},
                          {"note", "FlightGear has no counterpart: the bench's simulator beneath "
                                   "takes it"}};
        }
        nlohmann::ordered_json simulations = nlohmann::ordered_json::array();
        if (bench) {
            simulations.push_back("bench");
        }
        // Tests the JSON value, not the command row, so an event only the bench knows still lists
        // both names, ["bench", "flightgear"]. One with a command row alone gives ["flightgear"],
        // and one neither knows gives [].
        if (!flightgear.is_null()) {
            simulations.push_back("flightgear");
        }
        list.push_back({{"id", hex(info.id)},
                        {"name", info.name},
                        {"value", info.value},
                        {"effect", info.effect},
                        {"simulations", simulations},
                        {"flightgear", flightgear}});
    }
    return list;
}

void print_events(bool as_json) {
    // Both output forms are made from this one list, so a change in events_json reaches the text
    // as well. The text form reads id, name, value and effect as strings; get throws if one of
    // them becomes another JSON type.
    const nlohmann::ordered_json events = events_json();
    if (as_json) {
        std::cout << events.dump(2) << '\n';
        return;
    }
    for (const auto& event : events) {
        std::cout << event["id"].get<std::string>() << "  " << event["name"].get<std::string>()
                  << "  (value " << event["value"].get<std::string>() << ")\n"
                  << "         bench: " << event["effect"].get<std::string>() << '\n';
        // The order of the tests matters: null has no "sets" to look up, and "note" exists only
        // where "sets" is null. Indexing a const JSON object by a missing key is undefined.
        const auto& flightgear = event["flightgear"];
        std::cout << "         flightgear: "
                  << (flightgear.is_null() ? std::string("not handled")
                      : flightgear["sets"].is_null()
                          ? flightgear["note"].get<std::string>()
                          : "sets " + flightgear["sets"].get<std::string>())
                  << '\n';
    }
}

} // namespace

void add_simulation_commands(CLI::App& app, CommandContext& context) {
    context.other_simulations = make_simulation;
    auto* events = app.add_subcommand(
        "events", "print the key events the module sends: ids, names, values, and what the "
                  "bench's simulator and FlightGear do with each");
    // CLI11 writes the flag through a reference and runs the callback while parsing, after this
    // function has returned. The callback's copy of the pointer keeps the bool alive until then.
    auto events_json_flag = std::make_shared<bool>(false);
    events->add_flag("--json", *events_json_flag, "as a JSON list");
    events->callback([events_json_flag] { print_events(*events_json_flag); });
}

} // namespace kav::bench
