// kavbench serve: the live panel in a browser, until Ctrl-C.
#include "bench/cli/commands.h"

#include "bench/host/error.h"
#include "bench/host/module_locator.h"
#include "bench/serve/live_requests.h"
#include "bench/serve/live_server.h"
#include "bench/serve/live_session.h"
#include "bench/serve/pairing.h"
#include "bench/serve/terminal_qr.h"

#include <charconv>
#include <csignal>
#include <ctime>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace kav::bench {
namespace {

// Filled by the parser and read by serve() once parsing is done. An empty string means the option
// was not given, which serve() turns into an unset optional or a default.
struct ServeOptions {
    std::string panel;
    std::string scenario;
    // Zero stands for "not given": the range check on --port starts at 1 and applies only to a
    // value that was typed.
    int port = 0;
    std::string bind = ServerSettings{}.bind;
    bool lan = false;
    std::vector<std::string> allowed_names;
    std::string code;
    bool paused = false;
    std::string lighting = "day";
    std::string simulation; // --sim
    std::string record;     // --record FILE.csv
    std::string input;      // --input [ADDRESS:]PORT
    int speed = 1;
    RepeatTiming repeat;
    bool edit = false;
};

// The editor writes the layout file serve was given, and no other. Off this
// machine's loopback address, only a paired device reaches it, as any command.
void check_edit(const ServeOptions& options, const LiveSettings& settings) {
    // Runs after serve() has settled the panel, so a panel in settings with none in options can
    // only have come from the scenario; that picks the message.
    if (options.edit && options.panel.empty()) {
        throw BenchError(settings.panel ? "--edit: the scenario " + options.scenario +
                                              " names its own panel; the editor edits a --panel "
                                              "file"
                                        : "--edit needs --panel FILE, the layout file the "
                                          "editor saves (a file not yet there starts a new "
                                          "panel)");
    }
}

// SIGINT and SIGTERM held back from every thread started after it, so that
// the main thread alone takes them, when it asks.
class StopSignals {
  public:
    // A new thread inherits its creator's mask, so this has to be built before the threads that
    // must not take the signals. A thread left with them unblocked could receive Ctrl-C and end
    // the process by the default action, with no orderly stop.
    StopSignals() {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
    }
    // A signal that came in after the one arrived() took is still pending, and is delivered as
    // soon as the old mask is back.
    ~StopSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Whether one came within half a second.
    bool arrived() const {
        const timespec wait{.tv_sec = 0, .tv_nsec = 500'000'000};
        // Takes the signal off the pending set, so one signal is reported once. A timeout or an
        // interrupted wait returns -1, which counts as "none came".
        return sigtimedwait(&signals_, nullptr, &wait) > 0;
    }

  private:
    sigset_t signals_{};
    sigset_t previous_{};
};

// Where the page is, on standard error: serving the network, each address a
// device may open with the pairing code in it, and the first as a QR code
// for a tablet's camera.
void tell_addresses(const CommandContext& context, const LiveServer& server) {
    // A pairing code exists only when the network is served; without one there is nothing to pair
    // and the short notice is enough.
    const std::optional<std::string> code = server.pairing_code();
    if (!code) {
        std::cerr << context.program << ": serving the live panel; Ctrl-C stops\n";
        return;
    }
    std::cerr << context.program
              << ": serving the live panel on the network; Ctrl-C stops. A device pairs once "
                 "with the code "
              << *code << " (on this server's page) or by opening:\n";
    for (const std::string& url : server.urls()) {
        std::cerr << "  " << url << "\n";
    }
    for (const std::string& line : qr_lines(server.url(), isatty(STDERR_FILENO) != 0)) {
        std::cerr << "  " << line << "\n";
    }
}

// "5600" or "192.168.1.20:5600": where the UDP input is received.
LiveSettings::Input input_address(const std::string& text) {
    const std::size_t colon = text.rfind(':');
    const std::string port = colon == std::string::npos ? text : text.substr(colon + 1);
    unsigned number = 0;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    // from_chars stops at the first character that is no digit without calling it an error: "56x"
    // reads as 56 with end at the x, so end must be compared too. "70000" fits an unsigned and is
    // caught by the limit, before the cast to 16 bits could wrap it to 4464.
    if (port.empty() || error != std::errc() || end != port.data() + port.size() ||
        number > 65535) {
        throw BenchError("--input: \"" + text + "\" is not [ADDRESS:]PORT (5600, 127.0.0.1:5600)");
    }
    LiveSettings::Input input{.port = static_cast<uint16_t>(number)};
    // With a bare port, the address keeps the default of LiveSettings::Input.
    if (colon != std::string::npos) {
        input.address = text.substr(0, colon);
    }
    return input;
}

// Settles the settings and refuses bad combinations first, then blocks the signals, starts the
// session and the server, and stays in the loop until one of the two ends it. Problems found here
// are thrown as BenchError.
void serve(const CommandContext& context, const ServeOptions& options) {
    // The program path is the running executable, read from Linux's /proc; read_symlink throws if
    // that fails. The report callback keeps a reference to context, which must therefore outlive
    // the session.
    LiveSettings settings{.module = context.module.empty() ? locate_module()
                                                           : std::filesystem::path(context.module),
                          .program = std::filesystem::read_symlink("/proc/self/exe"),
                          .panel = std::nullopt,
                          .scenario = std::nullopt,
                          .simulation = nullptr,
                          .paused = options.paused,
                          .night = options.lighting == "night",
                          .speed = options.speed,
                          .repeat = options.repeat,
                          .report = [&context](const std::string& line) {
                              std::cerr << context.program << ": " << line << "\n";
                          }};
    if (!options.panel.empty()) {
        settings.panel = options.panel;
    }
    if (!options.scenario.empty()) {
        settings.scenario = load_scenario(options.scenario);
    }
    if (!options.record.empty()) {
        settings.record = options.record;
    }
    if (!options.input.empty()) {
        settings.input = input_address(options.input);
    }
    // Comes after the scenario is loaded, because the simulation is chosen with it in view; a null
    // pointer says there is none.
    settings.simulation = context.simulation(
        options.simulation, settings.scenario ? &*settings.scenario : nullptr, false);
    // The parser refuses --lan together with --bind, so no address the user typed is overridden
    // here.
    const std::string bind = options.lan ? "0.0.0.0" : options.bind;
    ServerSettings served{.bind = bind,
                          .port = options.port,
                          .network = serves_network(bind),
                          .allowed_names = options.allowed_names};
    if (!options.code.empty()) {
        served.code = options.code;
    }
    ServerSettings server_settings = server_facts(std::move(served), settings.simulation.get());
    if (settings.scenario) {
        context.warn_of(*settings.scenario, settings.simulation.get());
        // A scenario's panel points are in its own panel's pixels: that panel
        // is the one served.
        if (const std::optional<std::filesystem::path>& own = settings.scenario->panel) {
            if (settings.panel) {
                throw BenchError("--panel: the scenario " + options.scenario +
                                 " names its own panel, which its panel points are in");
            }
            // The default panel's name is not a file to load: settings.panel stays unset, which
            // selects the built-in panel.
            if (*own != default_panel_name) {
                settings.panel = *own;
            }
        }
    }
    // Must follow the scenario's panel being settled above, since the check reads settings.panel.
    check_edit(options, settings);
    settings.edit = options.edit;
    server_settings.edit = options.edit;
    // Declared ahead of the hub, session and server so that their threads inherit the blocked
    // mask. Destruction runs in reverse, so a second Ctrl-C during shutdown is held until all
    // three are gone.
    StopSignals signals;
    LiveHub hub;
    // Copied now because settings is moved into the session below, and the messages after that
    // still need both values.
    const std::optional<std::filesystem::path> record = settings.record;
    const std::optional<LiveSettings::Input> input = settings.input;
    LiveSession session(hub, std::move(settings));
    LiveServer server(hub, server_settings);
    tell_addresses(context, server);
    if (input) {
        // The port is asked of the session rather than read from input, since input_address also
        // lets 0 through.
        std::cerr << context.program << ": taking input on udp " << input->address << ":"
                  << session.input_port() << '\n';
    }
    // The replay file shares the recording's name: "flight.csv" is announced with "flight.json".
    // The extension is replaced on a copy, as replace_extension changes the path it is called on.
    if (record) {
        std::cerr << context.program << ": recording into " << record->string() << " (kavbench run "
                  << std::filesystem::path(*record).replace_extension(".json").string()
                  << " replays it)\n";
    }
    // The address is the only thing serve() writes to standard output, its messages going to
    // standard error, so a calling program can read it alone. endl flushes it at once even into a
    // pipe, before the loop blocks.
    std::cout << server.url() << std::endl;
    // The waiting is done inside arrived(), so the empty body does not spin. A signal ends the
    // loop at once; a server that stopped serving is noticed within about half a second.
    while (server.serving() && !signals.arrived()) {
    }
    std::cerr << context.program << ": stopped\n";
}

} // namespace

void add_serve_command(CLI::App& app, CommandContext& context) {
    auto* command = app.add_subcommand(
        "serve", "run the panel live and serve it to a browser on this machine, until Ctrl-C");
    // Shared because the parser writes into these fields and the callback reads them after this
    // function has returned; the callback's copy of the pointer keeps them alive.
    auto options = std::make_shared<ServeOptions>();
    command->add_option("--panel", options->panel,
                        "a panel layout file, reloaded when it changes (default: the built-in "
                        "trainer's panel)");
    command->add_option("--scenario", options->scenario,
                        "a scenario (JSON) played at the panel's pace from the first update");
    command->add_option("--port", options->port, "the port to serve on (default: a free one)")
        ->check(CLI::Range(1, 65535));
    auto* bind = command->add_option(
        "--bind", options->bind,
        "the address to serve on (default 127.0.0.1: this machine alone); any other serves the "
        "network, to paired devices");
    command
        ->add_flag("--lan", options->lan,
                   "serve the network on every address of this machine, to devices paired with "
                   "the code printed")
        ->excludes(bind);
    command->add_option("--allow-host", options->allowed_names,
                        "a name the server answers to besides its addresses and host name, when "
                        "serving the network (repeatable)");
    command
        ->add_option("--code", options->code,
                     "the pairing code, 6 to 64 letters and digits (default: drawn anew at every "
                     "start)")
        ->check([](const std::string& code) {
            // A CLI11 check returns an empty string to accept the value and the error text to
            // refuse it.
            return is_pairing_code(code) ? std::string()
                                         : std::string("a pairing code is 6 to 64 letters and "
                                                       "digits");
        });
    command->add_flag("--paused", options->paused,
                      "start with the update loop paused, after the first update");
    // Only the two listed words pass, so serve() can test for "night" and take anything else as
    // day.
    command
        ->add_option("--lighting", options->lighting,
                     "how the page first draws the panel: day (default) or night, lit by the "
                     "instrument lights and dimmers of the switch strip (the page toggles it)")
        ->check(CLI::IsMember({"day", "night"}));
    command
        ->add_option("--speed", options->speed,
                     "N panel updates a tick of the loop: the panel's clock and the flight run "
                     "N times faster, each update still 1/18 s of the simulator's time "
                     "(default 1)")
        ->check(CLI::Range(1, 100));
    add_repeat_options(*command, options->repeat);
    add_simulation_option(*command, options->simulation);
    command->add_option("--record", options->record,
                        "record every update into FILE.csv (a recording play reads, with "
                        "FILE.events.csv and FILE.json, a scenario that replays it)");
    command->add_option("--input", options->input,
                        "[ADDRESS:]PORT: take lines on UDP, TOKEN=VALUE or EVENT[=VALUE] "
                        "(default address 127.0.0.1: this machine alone)");
    command->add_flag("--edit", options->edit,
                      "the page's editor: arrange the --panel layout file's gauges by dragging and "
                      "save it (the file alone; off by default)");
    // Runs once the subcommand has been parsed and does not return until serving ends. context is
    // held by reference and must outlive the parsing.
    command->callback([&context, options] { serve(context, *options); });
}

} // namespace kav::bench
