/*
 * Registers the commands that answer in text or JSON, supplies the helpers all commands share, and
 * parses and runs the command line. The add functions bind options to variables and attach
 * callbacks; the callbacks run inside the parse in run_commands(), so the context they capture by
 * reference must outlive it. A command typically loads the module, picks the simulation, warns
 * about settings that will have no effect, and then prints. Results go to std::cout, which a
 * checking buffer carries to the C library, while warnings and faults go to standard error, so
 * redirected JSON stays parseable. Faults are thrown from anywhere below and become a message and
 * an exit status in one place, at the end.
 */
#include "bench/cli/commands.h"

#include "bench/host/demo.h"
#include "bench/host/error.h"
#include "bench/host/gauge_catalogue.h"
#include "bench/host/input.h"
#include "bench/host/layout_checks.h"
#include "bench/host/markdown.h"
#include "bench/host/module_locator.h"
#include "bench/host/mouse_checks.h"
#include "bench/host/panel.h"
#include "bench/host/scenario_keys.h"
#include "bench/host/text.h"
#include "bench/host/token_dictionary.h"
#include "bench/sim/navigation.h"
#include "bench/sim/simulator.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <set>

namespace kav::bench {
namespace {

// What `run` prints, {"dumps": [...]} as nlohmann's dump(2) lays it out,
// written as each dump is made into an unnamed scratch file and shown once the
// run has ended: a long run holds one dump in memory, and one that fails
// (a dump past the budget's bytes among its faults) shows none.
class StagedDumps {
  public:
    // Keeps a reference to the budget, which must outlive this object. The opening of the document
    // is written at once, so a run without dumps still ends as a complete document.
    explicit StagedDumps(const RunBudget& budget) : budget_(budget), file_(std::tmpfile()) {
        if (!file_) {
            throw BenchError(std::string("cannot make a scratch file for the dumps: ") +
                             std::strerror(errno));
        }
        write("{\n  \"dumps\": [");
    }

    // Called once for each dump, in the order they are to appear, and not after show().
    void add(const nlohmann::json& dump) {
        // Two levels in, as the whole document places it. A string element's
        // text is the module's bytes: one that is not UTF-8 is shown as
        // U+FFFD, as the live view shows it.
        std::string text = (count_++ == 0 ? "\n" : ",\n") +
                           dump.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
        // Indents each line by four spaces. The text begins with a newline, or a comma and a
        // newline, so the dump's first brace is indented as well. Newlines inside strings are
        // escaped by dump(), so those found here are layout alone, and the search goes on behind
        // the one just handled.
        for (std::size_t at = text.find('\n'); at != std::string::npos;
             at = text.find('\n', at + 1)) {
            text.insert(at + 1, "    ");
        }
        // Compared by subtraction, which cannot wrap: the bytes counted so far never exceed the
        // budget, because this check comes before they are added. With a budget of 1000 and 900
        // used, 100 more bytes pass and 101 throw. The indentation and the separating comma count;
        // the document's opening and closing do not.
        if (text.size() > budget_.dump_bytes - dumped_bytes_) {
            throw BenchError(budget_.dump_bytes_fault());
        }
        dumped_bytes_ += text.size();
        write(text);
    }

    // Call once, after the last dump. Without dumps the closing bracket follows the opening one
    // directly, giving an empty list.
    void show(std::ostream& out) {
        write(count_ == 0 ? "]\n}\n" : "\n  ]\n}\n");
        // The C library requires a repositioning between writing to a stream and reading from it,
        // and the reading has to start at the beginning anyway.
        std::rewind(file_.get());
        std::array<char, 64 * 1024> chunk;
        while (std::size_t read = std::fread(chunk.data(), 1, chunk.size(), file_.get())) {
            out.write(chunk.data(), static_cast<std::streamsize>(read));
        }
        // fread() returns 0 both at the end and on an error, so the loop alone cannot tell a
        // complete copy from a broken one.
        if (std::ferror(file_.get()) != 0) {
            throw BenchError(std::string("cannot read the dumps back: ") + std::strerror(errno));
        }
    }

  private:
    void write(const std::string& text) {
        if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size()) {
            throw BenchError(std::string("cannot write the dumps: ") + std::strerror(errno));
        }
    }

    // Lets unique_ptr close the file on each way out, faults included. A file from tmpfile() is
    // deleted when it is closed.
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    const RunBudget& budget_;
    std::unique_ptr<std::FILE, Closer> file_;
    std::size_t count_ = 0;
    uint64_t dumped_bytes_ = 0;
};

// The warning for setting a token the simulation recomputes, or nothing.
std::optional<std::string> derived_token_warning(uint32_t token,
                                                 const ScenarioSimulator* simulation) {
    // Without a simulation nothing overwrites a token, so there is nothing to warn of.
    if (simulation == nullptr || !simulation->recomputes(token)) {
        return std::nullopt;
    }
    // A token that the dictionary does not hold is named by its number, as "token 24".
    const TokenInfo* info = find_token(token);
    return (info != nullptr ? std::string(info->name) : "token " + std::to_string(token)) + " is " +
           simulation->name() +
           "'s: it recomputes it on every update (drive it by hand with --passive or "
           "\"simulator\": \"passive\")";
}

// The rows named, by name or number, or every row.
std::vector<const TokenInfo*> chosen_tokens(const std::vector<std::string>& names) {
    // The rows point into the dictionary, so its entries must stay where they are after this loop.
    std::vector<const TokenInfo*> rows;
    for (const TokenInfo& info : token_dictionary()) {
        rows.push_back(&info);
    }
    if (names.empty()) {
        return rows;
    }
    std::vector<const TokenInfo*> chosen;
    // The result follows the order of the names, not the dictionary's, and a token named twice
    // appears twice.
    for (const std::string& name : names) {
        auto found = std::ranges::find_if(rows, [&](const TokenInfo* info) {
            // The number is compared as decimal text, so "24" finds token 24 while "024" and
            // "0x18" do not.
            return name == info->name || name == std::to_string(info->token);
        });
        if (found == rows.end()) {
            throw BenchError("tokens: \"" + name + "\" is no token a gauge or the simulator reads");
        }
        chosen.push_back(*found);
    }
    return chosen;
}

// The mouse rectangle checks of the gauges named, or of every gauge: one line
// each, "GAUGE: FINDING", then a count.
void print_lint(const ModuleLibrary& library, std::vector<std::string> names, bool as_json) {
    // The list is taken by value because it is filled in here when no gauge is named. Findings are
    // a result and not a fault: the command still ends with status 0.
    if (names.empty()) {
        names = library.gauge_names();
    }
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    std::set<std::string> gauges;
    for (const std::string& name : names) {
        const GaugeHeader& header = library.find_gauge(name);
        const Size size = check_gauge_bitmaps(header, library.bitmaps());
        for (const MouseFinding& finding : lint_gauge(header, size)) {
            // An ordered object keeps its keys as inserted, so "gauge" leads and the finding's own
            // keys follow.
            nlohmann::ordered_json entry = {{"gauge", name}};
            entry.update(finding_json(finding));
            findings.push_back(entry);
            // A set, so a gauge with several findings counts once: three findings on one gauge of
            // forty are reported as 3 in 1 of 40.
            gauges.insert(name);
            if (!as_json) {
                std::cout << name << ": " << finding.text << '\n';
            }
        }
    }
    // Printed without findings too, as an empty list, and without the count line, which would not
    // be JSON.
    if (as_json) {
        std::cout << findings.dump(2) << '\n';
        return;
    }
    std::cout << counted(findings.size(), "finding") << " in " << gauges.size() << " of "
              << counted(names.size(), "gauge") << '\n';
}

// The token dictionary as the reference in docs/ shows it.
void print_tokens_markdown(const std::vector<const TokenInfo*>& rows) {
    std::vector<std::vector<std::string>> cells;
    for (const TokenInfo* info : rows) {
        std::string readers;
        // Joins the readers with commas, the first without one. A token that no gauge reads leaves
        // the text empty, and the cell then says that the simulator alone reads it.
        for (const std::string& gauge : token_gauges(*info)) {
            readers += (readers.empty() ? "" : ", ") + markdown_code(gauge);
        }
        cells.push_back({std::to_string(info->token), markdown_code(info->name),
                         token_type_name(info->form), markdown_text(info->unit),
                         markdown_text(info->range), markdown_text(info->meaning),
                         readers.empty() ? "the simulator alone" : readers});
    }
    std::cout << "# Tokens\n\n"
                 "Every token a gauge declares or looks up, and the simulator's own (from 4096): "
                 "its name, type, unit and coding as the gauges read it, the values they expect, "
                 "what it means and the gauges that read it. A scenario, `--set` and the live "
                 "view name a token by number or by name and give its value in its natural form "
                 "(a frequency as `\"111.30\"`, a position as `\"53.05N\"`).\n\n"
                 "Made by `kavbench tokens --markdown`, from the token dictionary itself.\n\n"
              << markdown_table({"Token", "Name", "Type", "Unit", "Range", "Meaning", "Read by"},
                                cells);
}

// The layout checks of a panel layout file: one line each, "FILE:LINE:
// FINDING", then a count. A gauge reaching past the panel is a finding here,
// where every other command refuses the file.
void print_layout_lint(const ModuleLibrary& library, const std::string& file,
                       const LayoutCheckOptions& options, bool as_json) {
    const PanelLayout layout = parse_panel_layout(read_input_file(file, InputLimits{}.max_bytes),
                                                  file, gauge_sizes(library), OffPanel::kept);
    const std::vector<LayoutFinding> findings = check_layout(layout, library, options);
    if (as_json) {
        std::cout << layout_findings_json(layout, findings).dump(2) << '\n';
        return;
    }
    // Holds positions in the layout and not names, so one gauge placed twice with findings in both
    // places counts as two.
    std::set<std::size_t> entries;
    for (const LayoutFinding& finding : findings) {
        std::cout << layout_finding_line(layout, finding) << '\n';
        entries.insert(finding.entry);
    }
    std::cout << counted(findings.size(), "finding") << " in " << entries.size()
              << " of the layout's " << counted(layout.gauges.size(), "gauge") << '\n';
}

void print_tokens(const std::vector<const TokenInfo*>& rows, bool as_json) {
    if (as_json) {
        // A plain json object sorts its keys, so each entry starts with "gauges" and ends with
        // "unit" whatever the order here. The other lists in these commands use the ordered kind.
        nlohmann::json list = nlohmann::json::array();
        for (const TokenInfo* info : rows) {
            list.push_back({{"token", info->token},
                            {"name", info->name},
                            {"unit", info->unit},
                            {"type", token_type_name(info->form)},
                            {"range", info->range},
                            {"meaning", info->meaning},
                            {"gauges", token_gauges(*info)}});
        }
        std::cout << list.dump(2) << '\n';
        return;
    }
    for (const TokenInfo* info : rows) {
        // setw() holds for the next item only, but left and right stay in force. The switch back
        // to right before the meaning is what aligns the next row's number.
        std::cout << std::setw(4) << info->token << "  " << std::left << std::setw(26) << info->name
                  << std::setw(8) << token_type_name(info->form) << std::right << info->meaning
                  << "\n      unit: " << info->unit << "; range: " << info->range << "; read by "
                  << (*info->gauges != '\0' ? info->gauges : "the simulator alone") << '\n';
    }
}

// Goes through the token's own coding and back to text, so the table shows a position the way a
// token shows it. Each form but latitude is taken as longitude, so callers must pass one of these
// two.
std::string degrees_text(TokenForm form, double degrees) {
    return position_degrees_text(form, form == TokenForm::latitude ? latitude_to_token(degrees)
                                                                   : longitude_to_token(degrees));
}

// The navigation world: every station, then every marker beacon.
void print_stations(bool as_json) {
    // Both outputs are made from this one list: the table below reads its columns back out of the
    // JSON rows, so a key renamed here has to be renamed there.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Station& station : stations()) {
        // A station without an identifier gets null, so that a reader of the JSON can tell it from
        // a name; the table turns null back into a blank column.
        nlohmann::ordered_json row = {
            {"frequency", frequency_text(station.frequency)},
            {"identifier", station.identifier.empty() ? nlohmann::ordered_json(nullptr)
                                                      : nlohmann::ordered_json(station.identifier)},
            {"kind", kind_name(station.kind)},
            {"latitude", station.position.latitude},
            {"longitude", station.position.longitude},
            {"elevation", station.elevation}};
        // Only an ILS has these keys, and the table tests for "course" to decide whether to add
        // the localizer's text.
        if (station.kind == StationKind::ils) {
            row["course"] = station.course;
            row["glideslope"] = {station.glideslope.latitude, station.glideslope.longitude};
            row["threshold"] = {station.threshold.latitude, station.threshold.longitude};
        }
        list.push_back(row);
    }
    // Marker beacons all transmit on 75 MHz, so the frequency is fixed text, and the runway stands
    // where a station has its identifier.
    for (const Marker& marker : markers()) {
        list.push_back({{"frequency", "75.00"},
                        {"identifier", marker.runway},
                        {"kind", kind_name(marker.kind)},
                        {"latitude", marker.position.latitude},
                        {"longitude", marker.position.longitude},
                        {"elevation", marker.elevation}});
    }
    if (as_json) {
        std::cout << list.dump(2) << '\n';
        return;
    }
    std::cout << "FREQUENCY  IDENT  KIND           LATITUDE    LONGITUDE    ELEVATION\n";
    for (const nlohmann::ordered_json& row : list) {
        const std::string identifier = row["identifier"].is_null() ? "" : row["identifier"];
        // The widths are those of the heading's columns with the spaces after them: FREQUENCY and
        // two spaces make 11, IDENT and two make 7. Change the two together.
        std::cout << std::left << std::setw(11) << row["frequency"].get<std::string>()
                  << std::setw(7) << identifier << std::setw(15) << row["kind"].get<std::string>()
                  << std::setw(12) << degrees_text(TokenForm::latitude, row["latitude"])
                  << std::setw(13) << degrees_text(TokenForm::longitude, row["longitude"])
                  << std::right << std::setw(5) << row["elevation"].get<double>() << " ft";
        if (row.contains("course")) {
            std::cout << ", localizer course " << row["course"].get<double>()
                      << ", glideslope 3 degrees";
        }
        std::cout << '\n';
    }
}

} // namespace

// The search runs only when no module was given, so --module works even where there is none beside
// the program. The path given is used as it stands, without a check here.
std::filesystem::path CommandContext::module_path() const {
    return module.empty() ? locate_module() : std::filesystem::path(module);
}

// Each call makes a new library from the file, so a command calls it once and keeps the result for
// as long as it works with the gauges.
ModuleLibrary CommandContext::load_module() const {
    return ModuleLibrary(module_path());
}

// On standard error, so that a warning never lands in the middle of JSON on standard output.
void CommandContext::warn(const std::string& warning) const {
    std::cerr << program << ": warning: " << warning << '\n';
}

std::unique_ptr<ScenarioSimulator>
CommandContext::simulation(const std::string& choice, const Scenario* scenario, bool paced) const {
    // Passive wins over everything, an explicit --sim included. Callers take the null pointer to
    // mean a panel without a simulation.
    if (passive || (scenario != nullptr && !scenario->simulated)) {
        return nullptr;
    }
    // A view into either `choice` or the scenario, both of which outlive this call.
    std::string_view named = choice;
    // The scenario is asked only when --sim is empty, so "--sim bench" overrides a scenario that
    // names another simulation.
    if (named.empty() && scenario != nullptr && scenario->simulation) {
        named = *scenario->simulation;
    }
    if (named.empty() || named == "bench") {
        return std::make_unique<Simulator>();
    }
    // Split at the first colon: "flightgear:port=5600" gives the name "flightgear" and the options
    // "port=5600". Later colons stay in the options, and without a colon the options are empty.
    const std::size_t colon = named.find(':');
    const std::string_view name = named.substr(0, colon);
    const std::string_view options =
        colon == std::string_view::npos ? std::string_view() : named.substr(colon + 1);
    // The maker is tested before it is called, since calling an empty std::function throws an
    // error that says nothing about --sim. The message offers only what this program can run.
    if (!is_simulation_choice(named) || !other_simulations) {
        throw BenchError("--sim: " + excerpt(named) + " is no simulation " + program + " runs (" +
                         (other_simulations ? "bench or flightgear[:OPTIONS]" : "bench") + ")");
    }
    return other_simulations(name, options, paced);
}

std::vector<TokenSetting>
CommandContext::token_settings(const std::vector<std::string>& texts,
                               const ScenarioSimulator* simulation) const {
    // One setting for each text, in the order given. A warning does not drop its setting: the
    // token is still set at the start.
    std::vector<TokenSetting> settings;
    for (const std::string& text : texts) {
        settings.push_back(parse_token_setting(text));
        std::optional<std::string> warning = unread_token_warning(settings.back().token);
        // At most one warning for a setting. That no gauge reads the token comes first, and the
        // simulation is then not asked.
        if (!warning) {
            warning = derived_token_warning(settings.back().token, simulation);
        }
        if (warning) {
            warn("--set " + text + ": " + *warning);
        }
    }
    return settings;
}

// The choices allowed here are the names that start_state_named() is later given, so a new state
// has to be added in both places. `options` is written during the parse and must live until then.
void add_start_options(CLI::App& command, StartOptions& options) {
    command
        .add_option("--state", options.state,
                    "the tokens the panel starts from: zero (none set) or cruise (default)")
        ->check(CLI::IsMember({"zero", "cruise"}));
    command.add_option("--set", options.settings,
                       "TOKEN=VALUE over the start state, before any step (airspeed=120.5, "
                       "nav1_active_frequency=111.30, 24=0x1130)");
}

// capture_default_str() copies the present values into the help text, so `timing` must hold its
// defaults when this is called. Values outside the limits are refused while parsing, before a
// panel exists.
void add_repeat_options(CLI::App& command, RepeatTiming& timing) {
    command
        .add_option("--repeat-delay", timing.delay,
                    "seconds from pressing a rectangle that repeats to its first repeat while "
                    "held")
        ->capture_default_str()
        ->check(CLI::Range(RepeatTiming::shortest_delay, RepeatTiming::longest_delay));
    command
        .add_option("--repeat-rate", timing.rate, "repeats a second after that, while it is held")
        ->capture_default_str()
        ->check(CLI::Range(RepeatTiming::lowest_rate, RepeatTiming::highest_rate));
}

// The defaults in the help are read from `budget` at this moment, so they follow RunBudget. Zero
// is refused for both limits. Without `dumps` the second option is not registered, and the byte
// limit keeps its default.
void add_budget_options(CLI::App& command, RunBudget& budget, bool dumps) {
    command
        .add_option("--max-updates", budget.updates,
                    "the most panel updates and hold ticks a scenario's steps make (default " +
                        grouped(budget.updates) + ")")
        ->check(CLI::PositiveNumber);
    if (dumps) {
        command
            .add_option("--max-dump-bytes", budget.dump_bytes,
                        "the most bytes of dumps a run writes (default " +
                            grouped(budget.dump_bytes) + ")")
            ->check(CLI::PositiveNumber);
    }
}

// Prints the settings' warnings as it goes, so a command should call it once, and only after its
// simulation is chosen.
Start CommandContext::start(const StartOptions& options,
                            const ScenarioSimulator* simulation) const {
    return {.state = start_state_named(options.state),
            .settings = token_settings(options.settings, simulation)};
}

// Takes any text without a check, because what can be run depends on the context's maker.
// CommandContext::simulation() judges it when the command runs.
void add_simulation_option(CLI::App& command, std::string& choice) {
    command.add_option("--sim", choice,
                       "the simulation behind the panel: bench (the bench's simulator, the "
                       "default) or flightgear[:OPTIONS] (FlightGear's, see docs/driving.md)");
}

void CommandContext::warn_of(const Scenario& scenario, const ScenarioSimulator* simulation) const {
    // These come first and do not depend on the simulation, so a passive panel gets them too.
    for (const std::string& warning : scenario.warnings) {
        warn(warning);
    }
    for (const PlacedStep& placed : scenario.steps) {
        // A recording's tokens are its own: the simulation leaves them be.
        const char* kind = std::holds_alternative<SetStep>(placed.step)    ? "set"
                           : std::holds_alternative<RampStep>(placed.step) ? "ramp"
                                                                           : nullptr;
        // Steps of other kinds are passed over. For the two kept, the name becomes the last part
        // of the place in the message, PLACE.set or PLACE.ramp, and so leads to the key in the
        // scenario file.
        if (kind == nullptr) {
            continue;
        }
        // One step can set several tokens, and each that is recomputed gets a warning of its own.
        // Without a simulation none does.
        for (uint32_t token : tokens_set_by(placed.step)) {
            if (std::optional<std::string> warning = derived_token_warning(token, simulation)) {
                warn(scenario.source + ": " + placed.place + "." + kind + ": " + *warning);
            }
        }
    }
}

// Call this after the run, when the log is complete.
void CommandContext::warn_unhandled(const ScenarioSimulator& simulation) const {
    const EventLog& unhandled = simulation.unhandled();
    const std::vector<SentEvent> kept = unhandled.kept();
    // The log counts every event but may keep fewer. With 300 counted and 256 kept, 44 are
    // reported as omitted, ahead of the kept ones. The subtraction is unsigned and relies on the
    // log never keeping more than it counted.
    if (const uint64_t omitted = unhandled.count() - kept.size(); omitted > 0) {
        warn(simulation.name() + " did not know " + std::to_string(omitted) +
             " events sent before those below, which are not listed");
    }
    for (const SentEvent& event : kept) {
        warn(simulation.name() + " does not know event " + hex(event.id) + " (value " +
             std::to_string(event.value) + ")");
    }
}

void add_host_commands(CLI::App& app, CommandContext& context) {
    // Before any subcommand, which takes it over: the options may follow the
    // command.
    app.fallthrough();
    // Left empty when not given, which module_path() takes as the sign to search.
    app.add_option("--module", context.module, "the KAV.gau to load (default: beside the program)");
    app.add_flag("--passive", context.passive,
                 "run the panel without the simulator: tokens change only as they are set");

    app.add_subcommand("list", "print the gauge table's names, in order")->callback([&context] {
        for (const std::string& name : context.load_module().gauge_names()) {
            std::cout << name << '\n';
        }
    });

    auto* run = app.add_subcommand("run", "run a scenario from the start state and print its "
                                          "dumps as JSON");
    // The options live in shared objects because this function returns before the parse: CLI11
    // holds references to them, and the callback's copies keep them alive. The commands below do
    // the same.
    auto scenario_path = std::make_shared<std::string>();
    auto run_start = std::make_shared<StartOptions>();
    auto run_budget = std::make_shared<RunBudget>();
    run->add_option("scenario", *scenario_path, "the scenario file (JSON)")->required();
    add_start_options(*run, *run_start);
    auto run_simulation = std::make_shared<std::string>();
    add_simulation_option(*run, *run_simulation);
    add_budget_options(*run, *run_budget, true);
    auto run_repeat = std::make_shared<RepeatTiming>();
    add_repeat_options(*run, *run_repeat);
    run->callback([&context, scenario_path, run_start, run_simulation, run_budget, run_repeat] {
        // Loaded before the module, so a faulty scenario is reported even where no module can be
        // found. The simulation needs the scenario, and the warnings and the start need the
        // simulation, which fixes the order of the lines that follow.
        Scenario scenario = load_scenario(*scenario_path);
        ModuleLibrary library = context.load_module();
        const std::unique_ptr<ScenarioSimulator> behind =
            context.simulation(*run_simulation, &scenario, true);
        context.warn_of(scenario, behind.get());
        const Start start = context.start(*run_start, behind.get());
        const std::optional<PanelLayout> layout = scenario_layout(scenario, gauge_sizes(library));
        // The panel holds a plain pointer to the simulation. `behind` and `library` are declared
        // earlier and so outlive it.
        Panel panel(library, behind.get());
        panel.set_repeat_timing(*run_repeat);
        StagedDumps dumps(*run_budget);
        run_scenario(
            scenario, panel, [&dumps](const nlohmann::json& dump) { dumps.add(dump); },
            behind.get(), start, layout ? &*layout : nullptr, *run_budget);
        // Reached only when the whole run has succeeded. A fault leaves run_scenario() by an
        // exception, and standard output then gets none of the dumps.
        dumps.show(std::cout);
        // Null for a passive run, which has no simulation to refuse an event.
        if (behind) {
            context.warn_unhandled(*behind);
        }
    });

    auto* readout = app.add_subcommand(
        "readout", "run every gauge for a second from the start state and print what each shows");
    auto readout_start = std::make_shared<StartOptions>();
    add_start_options(*readout, *readout_start);
    readout->callback([&context, readout_start] {
        ModuleLibrary library = context.load_module();
        // With no choice and no scenario this gives the bench's simulator, or none under
        // --passive; readout has no --sim.
        const std::unique_ptr<ScenarioSimulator> behind = context.simulation("", nullptr, false);
        const nlohmann::json demo =
            run_demo(library, context.start(*readout_start, behind.get()), behind.get());
        for (const auto& dump : demo.at("dumps")) {
            std::cout << describe_dump(dump);
        }
    });

    auto* describe = app.add_subcommand(
        "describe", "what a gauge is made of and what its controls do, or two lines on each gauge");
    auto described = std::make_shared<std::string>();
    auto describe_json = std::make_shared<bool>(false);
    describe->add_option("gauge", *described,
                         "the gauge, as list names it (default: all, two lines each)");
    describe->add_flag("--json", *describe_json, "as JSON");
    describe->callback([&context, described, describe_json] {
        // Without a name all gauges are summarised, two lines each; with one, that gauge is
        // described in full.
        if (described->empty()) {
            const nlohmann::ordered_json summary = gauge_summary(context.load_module());
            std::cout << (*describe_json ? summary.dump(2) + "\n" : gauge_summary_text(summary));
            return;
        }
        ModuleLibrary library = context.load_module();
        const nlohmann::ordered_json gauge = describe_gauge(library, *described);
        std::cout << (*describe_json ? gauge.dump(2) + "\n" : gauge_text(gauge));
    });

    auto* lint = app.add_subcommand(
        "lint", "check the gauges' mouse rectangles: outside the gauge, empty, overlapping, and "
                "controls their faces show with no rectangle under them; or, with --panel, a "
                "panel layout");
    auto linted = std::make_shared<std::vector<std::string>>();
    auto lint_json = std::make_shared<bool>(false);
    auto linted_panel = std::make_shared<std::string>();
    // An optional, so that no resolution given stays distinct from any number.
    auto screen_dpi = std::make_shared<std::optional<double>>();
    lint->add_option("gauge", *linted, "only these gauges (default: all)");
    auto* panel_option = lint->add_option(
        "--panel", *linted_panel,
        "check this panel layout file instead: gauges overlapping, off the panel, out of their "
        "proportions, far from the gauges they belong with");
    // needs() refuses --screen-dpi without --panel while parsing, since only the layout check
    // takes a resolution.
    lint->add_option("--screen-dpi", *screen_dpi,
                     "with --panel: the touch screen's pixels an inch, the panel shown a pixel "
                     "for a pixel; rectangles under 7 mm across are named")
        ->check(CLI::Range(10.0, 2000.0))
        ->needs(panel_option);
    // Gauge names pick what the rectangle check reads and --panel picks the other check, so giving
    // both is refused and the callback can decide by --panel alone.
    panel_option->excludes(lint->get_option("gauge"));
    lint->add_flag("--json", *lint_json, "as a JSON list");
    lint->callback([&context, linted, lint_json, linted_panel, screen_dpi] {
        if (!linted_panel->empty()) {
            print_layout_lint(context.load_module(), *linted_panel, {.screen_dpi = *screen_dpi},
                              *lint_json);
            return;
        }
        print_lint(context.load_module(), *linted, *lint_json);
    });

    auto* tokens = app.add_subcommand(
        "tokens", "print the tokens the gauges read, with their names, units and meanings");
    auto token_names = std::make_shared<std::vector<std::string>>();
    tokens->add_option("token", *token_names, "only these tokens, by name or number");
    auto tokens_json = std::make_shared<bool>(false);
    auto tokens_markdown = std::make_shared<bool>(false);
    // The inner call registers --json in the same breath, and its option is what --markdown
    // excludes. At most one of the two flags is therefore set in the callback.
    tokens->add_flag("--markdown", *tokens_markdown, "as a Markdown table, the reference in docs/")
        ->excludes(tokens->add_flag("--json", *tokens_json, "as a JSON list"));
    // Captures no context: the tokens come from the built-in dictionary, so the command needs no
    // module.
    tokens->callback([token_names, tokens_json, tokens_markdown] {
        if (*tokens_markdown) {
            print_tokens_markdown(chosen_tokens(*token_names));
            return;
        }
        print_tokens(chosen_tokens(*token_names), *tokens_json);
    });

    auto* stations_command = app.add_subcommand(
        "stations", "print the simulator's navigation world: its stations, with their "
                    "frequencies, kinds, positions in degrees and elevations, and marker beacons");
    auto stations_json = std::make_shared<bool>(false);
    stations_command->add_flag("--json", *stations_json, "as a JSON list");
    stations_command->callback([stations_json] { print_stations(*stations_json); });
}

namespace {

// Standard output as the commands write it, through std::cout: buffered, and
// handed to the C library's stdout a buffer at a time, so that the first
// write that fails (a full disk, a closed terminal) is caught with its
// reason while the reason is known. A command's output lost must not pass
// for its success.
class CheckedOutput : public std::streambuf {
  public:
    // Installs itself as std::cout's buffer and remembers the one before. reset() then opens the
    // put area, before anything is written. While this object lives, output written through the C
    // library's stdout directly could overtake what is still held here.
    CheckedOutput() : previous_(std::cout.rdbuf(this)) { reset(); }
    ~CheckedOutput() override {
        // Handed over before the old buffer returns, since the base class's destructor does not
        // flush. Putting the old buffer back keeps std::cout from pointing at a destroyed object.
        sync();
        std::cout.rdbuf(previous_);
    }
    CheckedOutput(const CheckedOutput&) = delete;
    CheckedOutput& operator=(const CheckedOutput&) = delete;

    // Everything written handed over; why it could not be, when it could not.
    std::optional<std::string> fault() {
        // What is still in the buffer has to go out first, or a short output's failure would be
        // missed. The stream's own state is tested as well, for a failure that left no error
        // number; the message then goes without a reason.
        sync();
        if (error_ == 0 && std::cout) {
            return std::nullopt;
        }
        return "cannot write to standard output" +
               (error_ != 0 ? std::string(": ") + std::strerror(error_) : std::string());
    }

  protected:
    // Called by the stream when the put area is full. sync() empties it, so the byte that did not
    // fit becomes the first of the next round.
    int_type overflow(int_type byte) override {
        if (sync() != 0) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(byte, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(byte);
            pbump(1);
        }
        // Success must not look like the end-of-file value, even when the call brought no byte and
        // only asked for a flush.
        return traits_type::not_eof(byte);
    }

    int sync() override {
        const auto size = static_cast<std::size_t>(pptr() - pbase());
        // The size is taken first, as this sets the write position back to the start. The bytes
        // stay in place for fwrite() below. Resetting even after an error makes room again, so a
        // command that goes on printing loses its output instead of running past the buffer.
        reset();
        // After the first failure nothing more is written, so the output has no gap in its middle
        // and the first reason is kept.
        if (error_ != 0) {
            return -1;
        }
        // Cleared so that a number left by an earlier call is not taken for the reason; a failure
        // that sets none is reported as EIO. The flush is part of the test because fwrite() may
        // merely fill the C library's buffer, and a full disk would show itself later.
        errno = 0;
        if (std::fwrite(buffer_.data(), 1, size, stdout) != size || std::fflush(stdout) != 0) {
            error_ = errno != 0 ? errno : EIO;
            return -1;
        }
        return 0;
    }

  private:
    void reset() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

    std::streambuf* previous_;
    std::array<char, 64 * 1024> buffer_{};
    int error_ = 0;
};

} // namespace

// Call once, after the commands are added: the help lists what is registered when it is printed.
// Returns the process's exit status.
int run_commands(CLI::App& app, const CommandContext& context, int argc, char** argv) {
    app.set_version_flag("--version", context.program + " " + KAV_VERSION);
    auto* help = app.add_subcommand("help", "print this help, or every key of a scenario file");
    // Preset, so that plain "help" prints the commands.
    auto help_topic = std::make_shared<std::string>("commands");
    auto help_markdown = std::make_shared<bool>(false);
    help->add_option("topic", *help_topic, "commands (default) or scenario")
        ->check(CLI::IsMember({"commands", "scenario"}));
    help->add_flag("--markdown", *help_markdown, "in Markdown, as the references in docs/");
    help->callback([&app, help_topic, help_markdown] {
        if (*help_topic == "scenario") {
            std::cout << (*help_markdown ? scenario_keys_markdown() : scenario_keys_text());
            return;
        }
        // Built with the formatter directly, because app.help() passes on to the subcommand
        // chosen. Here that is "help" itself, and its own short help would appear instead of the
        // program's.
        std::cout << (*help_markdown ? commands_markdown(app)
                                     : app.get_formatter()->make_help(&app, app.get_name(),
                                                                      CLI::AppFormatMode::Normal));
    });
    // None is allowed, and prints the help below; a second command on one line is a fault.
    app.require_subcommand(0, 1);
    // Declared outside the try blocks, so that it is still in place for the checks below and is
    // taken down after the handlers have run.
    CheckedOutput output;
    try {
        // CLI11 reports --help and --version by throwing types derived from ParseError. This inner
        // block takes them first, or the outer handler would report them as faults. Their text
        // then passes the same output check as a command's.
        try {
            // The chosen command runs inside this call, through its callback, so the command's own
            // faults come out here too.
            app.parse(argc, argv);
            if (app.get_subcommands().empty()) {
                std::cout << app.help();
            }
        } catch (const CLI::CallForHelp&) {
            // Passes on to the subcommand in use, so "run --help" prints the help of run.
            std::cout << app.help();
        } catch (const CLI::CallForAllHelp&) {
            std::cout << app.help("", CLI::AppFormatMode::All);
        } catch (const CLI::CallForVersion& version) {
            std::cout << version.what() << '\n';
        }
        // Asked last, when all output has been made. Output that could not be written turns an
        // otherwise successful command into status 2.
        if (std::optional<std::string> fault = output.fault()) {
            std::cerr << context.program << ": " << *fault << '\n';
            return 2;
        }
        return 0;
    } catch (const CLI::ParseError& error) {
        // Faults of the command line alone point to --help. ParseError is itself a std::exception,
        // so this handler has to stand before the general one.
        std::cerr << context.program << ": " << error.what() << " (see " << context.program
                  << " --help)\n";
    } catch (const std::exception& error) {
        std::cerr << context.program << ": " << error.what() << '\n';
    }
    // Both handlers end here, after their message.
    return 2;
}

} // namespace kav::bench
