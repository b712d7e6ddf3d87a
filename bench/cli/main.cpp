// kavbench: the bench's command line.
#include "bench/host/demo.h"
#include "bench/host/error.h"
#include "bench/host/module_library.h"
#include "bench/host/module_locator.h"
#include "bench/host/panel.h"
#include "bench/host/scenario.h"
#include "bench/host/token_dictionary.h"
#include "bench/render/bitmap_export.h"
#include "bench/render/gallery.h"
#include "bench/render/panel_run.h"
#include "bench/render/renderer.h"
#include "bench/sim/simulator.h"

#include <CLI/CLI.hpp>

#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

using namespace kav::bench;

std::filesystem::path module_path(const std::string& given) {
    return given.empty() ? locate_module() : std::filesystem::path(given);
}

void warn(const std::string& warning) {
    std::cerr << "kavbench: warning: " << warning << '\n';
}

// The warning for setting a token the simulator recomputes, or nothing.
std::optional<std::string> derived_token_warning(uint32_t token) {
    if (!Simulator::derives(token)) {
        return std::nullopt;
    }
    return std::string(find_token(token)->name) +
           " is the simulator's: it recomputes it on every update (drive it by hand with "
           "--passive or \"simulator\": \"passive\")";
}

// --set options, each warned of when no gauge reads its token, or when the
// simulator behind the panel recomputes it.
std::vector<TokenSetting> token_settings(const std::vector<std::string>& texts, bool simulated) {
    std::vector<TokenSetting> settings;
    for (const std::string& text : texts) {
        settings.push_back(parse_token_setting(text));
        std::optional<std::string> warning = unread_token_warning(settings.back().token);
        if (!warning && simulated) {
            warning = derived_token_warning(settings.back().token);
        }
        if (warning) {
            warn("--set " + text + ": " + *warning);
        }
    }
    return settings;
}

// A scenario's warnings, and those of its set steps that the simulator behind
// the panel overrides.
void warn_of(const Scenario& scenario, bool simulated) {
    std::ranges::for_each(scenario.warnings, warn);
    if (!simulated) {
        return;
    }
    for (const PlacedStep& placed : scenario.steps) {
        if (const auto* set = std::get_if<SetStep>(&placed.step)) {
            for (const TokenSetting& setting : set->settings) {
                if (std::optional<std::string> warning = derived_token_warning(setting.token)) {
                    warn(scenario.source + ": " + placed.place + ".set: " + *warning);
                }
            }
        }
    }
}

// The rows named, by name or number, or every row.
std::vector<const TokenInfo*> chosen_tokens(const std::vector<std::string>& names) {
    std::vector<const TokenInfo*> rows;
    for (const TokenInfo& info : token_dictionary()) {
        rows.push_back(&info);
    }
    if (names.empty()) {
        return rows;
    }
    std::vector<const TokenInfo*> chosen;
    for (const std::string& name : names) {
        auto found = std::ranges::find_if(rows, [&](const TokenInfo* info) {
            return name == info->name || name == std::to_string(info->token);
        });
        if (found == rows.end()) {
            throw BenchError("tokens: \"" + name + "\" is no token a gauge reads");
        }
        chosen.push_back(*found);
    }
    return chosen;
}

void print_tokens(const std::vector<const TokenInfo*>& rows, bool as_json) {
    if (as_json) {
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
        std::cout << std::setw(4) << info->token << "  " << std::left << std::setw(26) << info->name
                  << std::setw(8) << token_type_name(info->form) << std::right << info->meaning
                  << "\n      unit: " << info->unit << "; range: " << info->range << "; read by "
                  << info->gauges << '\n';
    }
}

void warn_unhandled(const Simulator& simulator) {
    for (const SentEvent& event : simulator.unhandled()) {
        std::ostringstream text;
        text << "the simulator does not know event 0x" << std::hex << std::uppercase << event.id
             << std::dec << " (value " << event.value << ")";
        warn(text.str());
    }
}

int run(int argc, char** argv) {
    CLI::App app{"kavbench: loads KAV.gau as the simulator's panel would and drives its gauges"};
    app.fallthrough();
    std::string module;
    app.add_option("--module", module, "the KAV.gau to load (default: beside kavbench)");
    bool passive = false;
    app.add_flag("--passive", passive,
                 "run the panel without the simulator: tokens change only as they are set");

    auto* list = app.add_subcommand("list", "print the gauge table's names, in order");
    std::string scenario_path;
    auto* run = app.add_subcommand("run", "run a scenario and print its dumps as JSON");
    run->add_option("scenario", scenario_path, "the scenario file (JSON)")->required();
    auto* describe = app.add_subcommand(
        "describe", "run the built-in cruise state over every gauge and print the results");
    std::vector<std::string> describe_settings;
    describe->add_option("--set", describe_settings,
                         "TOKEN=VALUE over the cruise state (altitude=4500, 24=0x1130)");
    auto* tokens = app.add_subcommand("tokens", "print the tokens the gauges read, with their "
                                                "names, units and meanings");
    std::vector<std::string> token_names;
    tokens->add_option("token", token_names, "only these tokens, by name or number");
    bool tokens_json = false;
    tokens->add_flag("--json", tokens_json, "as a JSON list");

    auto* render = app.add_subcommand(
        "render", "draw a panel in the cruise state, or after a scenario, as a PNG image");
    std::string panel_path;
    std::vector<std::string> render_gauges;
    std::string render_scenario;
    std::vector<std::string> settings;
    int updates = PanelRun{}.updates;
    std::string render_output;
    auto* panel_option = render->add_option(
        "--panel", panel_path, "a panel layout file (default: the built-in trainer's panel)");
    render
        ->add_option("--gauge", render_gauges,
                     "draw only this gauge, at its native size (repeat for a row of them)")
        ->excludes(panel_option);
    render->add_option("--scenario", render_scenario,
                       "a scenario (JSON) whose steps run after the cruise state");
    render->add_option("--set", settings,
                       "TOKEN=VALUE, set after the scenario (airspeed=120.5, "
                       "nav1_active_frequency=111.30, 24=0x1130)");
    render->add_option("--updates", updates, "panel updates before drawing (default 18: 1 s)")
        ->check(CLI::Range(0, 1'000'000));
    render->add_option("-o,--output", render_output, "the PNG file to write")->required();

    auto* gallery = app.add_subcommand(
        "gallery", "draw every gauge alone at its native size, and a contact sheet of them all");
    std::string gallery_directory;
    gallery->add_option("-o,--output", gallery_directory, "the directory to write into")
        ->required();
    auto* bitmaps = app.add_subcommand(
        "bitmaps", "write every bitmap as DIR/ID.png and a contact sheet of them all");
    std::string bitmaps_directory;
    bitmaps->add_option("-o,--output", bitmaps_directory, "the directory to write into")
        ->required();
    auto* panel_text = app.add_subcommand(
        "panel", "print the built-in default panel layout, a start for a panel of your own");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }

    if (*tokens) {
        print_tokens(chosen_tokens(token_names), tokens_json);
        return 0;
    }
    ModuleLibrary library(module_path(module));
    Simulator simulator;
    ScenarioSimulator* simulated = passive ? nullptr : &simulator;
    if (*list) {
        for (const std::string& name : library.gauge_names()) {
            std::cout << name << '\n';
        }
    } else if (*run) {
        Scenario scenario = load_scenario(scenario_path);
        ScenarioSimulator* behind = scenario.simulated ? simulated : nullptr;
        warn_of(scenario, behind != nullptr);
        Panel panel(library, behind);
        std::cout << run_scenario(scenario, panel, behind).dump(2) << '\n';
        warn_unhandled(simulator);
    } else if (*describe) {
        const nlohmann::json demo =
            run_demo(library, token_settings(describe_settings, !passive), simulated);
        for (const auto& dump : demo.at("dumps")) {
            std::cout << describe_dump(dump);
        }
    } else if (*render) {
        std::map<std::string, Size> sizes = gauge_sizes(library);
        PanelLayout layout = !render_gauges.empty() ? row_layout(render_gauges, sizes)
                             : !panel_path.empty()  ? load_panel_layout(panel_path, sizes)
                                                    : default_panel_layout(sizes);
        PanelRun run_settings{
            .scenario = std::nullopt, .overrides = {}, .updates = updates, .simulator = simulated};
        if (!render_scenario.empty()) {
            run_settings.scenario = load_scenario(render_scenario);
            if (!run_settings.scenario->simulated) {
                run_settings.simulator = nullptr;
            }
            warn_of(*run_settings.scenario, run_settings.simulator != nullptr);
        }
        run_settings.overrides = token_settings(settings, run_settings.simulator != nullptr);
        Renderer renderer(library.bitmaps());
        Panel panel(library, run_settings.simulator);
        std::vector<std::size_t> instances = run_panel(panel, layout, run_settings);
        render_layout(renderer, panel, layout, instances).write_png(render_output);
        std::cout << "wrote " << render_output << ": " << layout.width << " x " << layout.height
                  << ", " << layout.gauges.size() << " gauges\n";
    } else if (*gallery) {
        Renderer renderer(library.bitmaps());
        for (const auto& path : write_gallery(library, renderer, gallery_directory, simulated)) {
            std::cout << "wrote " << path.string() << '\n';
        }
    } else if (*bitmaps) {
        std::vector<std::filesystem::path> written =
            export_bitmaps(library.bitmaps(), bitmaps_directory);
        std::cout << "wrote " << written.size() - 1 << " bitmaps and " << written.back().string()
                  << '\n';
    } else if (*panel_text) {
        std::cout << default_panel_text();
    } else {
        std::cout << app.help();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const BenchError& error) {
        std::cerr << "kavbench: " << error.what() << '\n';
        return 2;
    }
}
