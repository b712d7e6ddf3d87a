#include "bench/serve/live_session.h"

#include "bench/encode/output_files.h"
#include "bench/host/cruise_state.h"
#include "bench/host/error.h"
#include "bench/host/event_dictionary.h"
#include "bench/host/fingertip.h"
#include "bench/host/input.h"
#include "bench/host/layout_checks.h"
#include "bench/host/mouse_list.h"
#include "bench/host/session_recording.h"
#include "bench/host/text.h"
#include "bench/host/token_dictionary.h"
#include "bench/net/line_receiver.h"
#include "bench/serve/element_view.h"
#include "bench/serve/live_requests.h"
#include "bench/serve/scenario_playback.h"
#include "bench/sim/simulator.h"
#include "bench/validate/spawned_program.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <future>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace kav::bench {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// JSON text for the page. A string element's text is the module's bytes, which
// need not be UTF-8: such a byte is sent as U+FFFD rather than stopping the
// panel thread.
std::string page_json(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

constexpr auto update_period = std::chrono::duration_cast<Clock::duration>(
    std::chrono::duration<double>(Panel::update_period));
constexpr int ticks_per_file_check = 4;                    // about every 0.2 s
constexpr std::size_t most_input_bytes = 256;              // a line of the UDP input
constexpr std::size_t most_input_lines = 256;              // taken a tick
constexpr std::size_t logged_events = 200;                 // the event rows a new viewer is sent
constexpr int most_pending_steps = 18 * 60;                // a step request of more runs a minute
constexpr auto trial_wait = std::chrono::milliseconds(10); // the first load looks in this often

// A folder of the system's temporary folder for the session's module copies,
// removed with them at the end.
class CopyFolder {
  public:
    CopyFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kavbench-serve-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw BenchError("cannot make a folder for the module's copies in " +
                             std::filesystem::temp_directory_path().string());
        }
        path_ = pattern;
    }
    ~CopyFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    CopyFolder(const CopyFolder&) = delete;
    CopyFolder& operator=(const CopyFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A copy of the module file, removed once the library loaded from it is
// closed. Loading a second library from the same path while the first is
// loaded would give back the first (the loader shares loads by path); a fresh
// path per load makes each load the file as it now is.
class ModuleCopy {
  public:
    ModuleCopy(const std::filesystem::path& source, const std::filesystem::path& copy)
        : path_(copy) {
        std::error_code error;
        if (!std::filesystem::copy_file(source, copy,
                                        std::filesystem::copy_options::overwrite_existing, error)) {
            throw BenchError("cannot load module " + source.string() + ": " + error.message());
        }
    }
    ~ModuleCopy() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ModuleCopy(const ModuleCopy&) = delete;
    ModuleCopy& operator=(const ModuleCopy&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A module and a layout loaded, the panel over them and what the page was
// last sent of it. Members are closed in reverse: the panel, the library,
// then its copy; the faces painted from the library's declarations keep it
// (never called into, only read) until the last of them goes, which the
// copy's removal does not disturb.
struct LoadedPanel {
    std::unique_ptr<ModuleCopy> copy;
    std::shared_ptr<ModuleLibrary> library;
    PanelLayout layout;
    std::string layout_digest; // of the layout file's text as read ("" text: none yet)
    std::unique_ptr<Panel> panel;
    PlacedLayout placed; // the layout's entries and the instances they draw
    json description;    // the layout as the page reads it
    std::shared_ptr<const PanelBitmaps> bitmaps;
    std::shared_ptr<PaintedFaces> faces;
    std::vector<std::vector<ElementView>> views; // per layout entry, as last sent
    uint64_t events_seen = 0;                    // the panel's events already logged
};

// When a file was last written, as far as a change of it goes.
struct FileStamp {
    bool exists = false;
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_of(const std::filesystem::path& path) {
    std::error_code error;
    FileStamp stamp;
    stamp.time = std::filesystem::last_write_time(path, error);
    if (error) {
        return {};
    }
    stamp.size = std::filesystem::file_size(path, error);
    stamp.exists = !error;
    return stamp;
}

// A file that is reloaded when it changes: once it has changed and then held
// still for one check, so that a file being written is not read half done.
struct WatchedFile {
    std::filesystem::path path;
    FileStamp loaded;
    std::optional<FileStamp> pending;

    bool settled_change() {
        const FileStamp now = stamp_of(path);
        if (now == loaded) {
            pending.reset();
            return false;
        }
        if (pending && *pending == now) {
            return true;
        }
        pending = now;
        return false;
    }
};

std::string text_digest(std::string_view text) {
    Fnv1a digest;
    digest.add(text.data(), text.size());
    return digest.text();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); !from.empty() && at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A token's value as the page shows it: in its natural form, numbers
// rounded as element values are.
json token_value(uint32_t token, const TokenStore& tokens) {
    json value = nullptr;
    if (const TokenInfo* info = find_token(token)) {
        value = natural_token_value(*info, tokens);
    } else {
        value = TokenStore::is_integer_token(token) ? json(tokens.integer(token))
                                                    : json(tokens.number(token));
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        value = std::isfinite(number) ? json(round_for_view(number)) : json(nullptr);
    }
    return value;
}

// The lamps at night as the page lights its pictures with them, whichever
// way a viewer draws the panel; exact, so that the page lights a colour as
// kavbench render does.
json lights_json(const Panel& panel) {
    const Lamps lamps = panel_lamps(panel, true);
    return {{"instruments", lamps.instruments}, {"panel", lamps.panel}};
}

// A start that sets every token as `kept` holds it.
Start kept_start(const TokenStore& kept) {
    Start start{.state = StartState::zero};
    for (const auto& [token, value] : kept.values()) {
        start.settings.push_back({.token = token,
                                  .value = TokenStore::is_integer_token(token)
                                               ? TokenValue(value.integer)
                                               : TokenValue(value.number)});
    }
    return start;
}

bool same_value(const VarValue& a, const VarValue& b) {
    return std::bit_cast<uint64_t>(a.number) == std::bit_cast<uint64_t>(b.number);
}

// A copy of the module being tried in a child process: kavbench run of
// one update on the layout.
struct ModuleTrial {
    std::unique_ptr<ModuleCopy> copy;
    SpawnedProgram program;
};

// How long a module may take in its trial to load and run an update.
constexpr auto trial_time = std::chrono::seconds(30);

// The line of kavbench's own that says why it failed, "kavbench: FAULT", as
// FAULT; nothing when it wrote none.
std::optional<std::string> fault_line(const std::string& diagnostics) {
    constexpr std::string_view mark = "kavbench: ";
    std::optional<std::string> fault;
    std::istringstream lines(diagnostics);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(mark)) {
            fault = line.substr(mark.size());
        }
    }
    return fault;
}

// The first line of a sanitizer's report, if there is one.
std::optional<std::string> report_line(const std::string& diagnostics) {
    std::istringstream lines(diagnostics);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("ERROR: ") != std::string::npos) {
            return line;
        }
    }
    return std::nullopt;
}

} // namespace

class LiveSession::Loop {
    // A press a viewer holds: the layout entry it fell on, when it came, and
    // the repeats made of it so far.
    struct ViewerPress {
        Panel::Pointer pointer;
        std::size_t entry;
        Clock::time_point since;
        uint64_t repeats = 0;
    };
    // Each viewer's presses are a pointer of its own; the scenario's are
    // Panel::scenario_pointer's.
    static Panel::Pointer pointer_of(ViewerId viewer) {
        return Panel::scenario_pointer + 1 + viewer;
    }

  public:
    Loop(LiveHub& hub, LiveSettings settings, std::unique_ptr<LineReceiver> input)
        : hub_(hub), settings_(std::move(settings)), input_(std::move(input)) {
        if (settings_.edit && !settings_.panel) {
            throw BenchError("the editor saves a layout file: it needs one to edit");
        }
        running_ = !settings_.paused;
        if (settings_.record) {
            recording_.emplace(*settings_.record,
                               RecordedPanel{.layout = settings_.panel,
                                             .gauges = settings_.scenario
                                                           ? settings_.scenario->gauges
                                                           : std::vector<std::string>{}});
        }
        if (settings_.scenario) {
            playback_.emplace(*settings_.scenario);
        }
        if (settings_.panel) {
            layout_file_.emplace(
                WatchedFile{.path = *settings_.panel, .loaded = {}, .pending = {}});
        }
        reload_status_ = {{"ok", true}, {"message", "loaded"}};
        stamp_files();
        std::unique_ptr<ModuleTrial> trial = start_trial();
        std::optional<IsolatedResult> result;
        while (!(result = trial->program.ended())) {
            std::this_thread::sleep_for(trial_wait);
        }
        if (const std::optional<std::string> fault = trial_fault(*result, trial->copy->path())) {
            throw BenchError(*fault);
        }
        install(load(nullptr, std::move(trial->copy)), !playback_);
    }

    // One tick of the loop: the page's commands, the files checked, an
    // update when the loop runs, then what changed published.
    void tick() {
        try {
            for (LiveCommand& command : hub_.take_commands()) {
                std::visit([this](auto& each) { apply(each); }, command);
            }
            take_input();
            if (++ticks_ % ticks_per_file_check == 0) {
                check_files();
            }
            check_trial();
            // Viewers' presses are taken in the order they came, and those
            // held repeat in the order they were made: two viewers holding
            // two knobs turn both, the earlier press's first.
            const Clock::time_point now = Clock::now();
            for (ViewerPress& held : presses_) {
                repeat_until(held, now);
            }
            // Running, the loop takes `speed` updates a tick (each still
            // 1/18 s of the panel's clock); a step is one update.
            if (running_) {
                for (int update_count = 0; update_count < settings_.speed; ++update_count) {
                    update();
                }
            } else if (pending_steps_ > 0) {
                update();
                --pending_steps_;
            }
        } catch (const BenchError& error) {
            // A fault of the module's making recurs on every update: the loop
            // stops, and says why, until the page plays it again.
            running_ = false;
            pending_steps_ = 0;
            fault_ = error.what();
        }
        publish_tick();
        if (hub_.snapshot_wanted()) {
            hub_.publish_snapshot(stream_message("snapshot", page_json(snapshot())));
        }
    }

  private:
    // The scenario of a module's trial: the panel served, its gauges built
    // as serve builds them, opened and updated once. A layout file the
    // editor has yet to write is no panel to try a module on: the default
    // panel is.
    void write_trial_scenario() {
        // The bench's own simulator stands in for any simulation: the trial
        // takes nothing from outside.
        json trial = {{"simulator", settings_.simulation != nullptr ? "active" : "passive"},
                      {"steps", json::array({{{"update", 1}}})}};
        trial["panel"] = settings_.panel && !new_layout_file()
                             ? std::filesystem::absolute(*settings_.panel).string()
                             : std::string(default_panel_name);
        if (settings_.scenario && !settings_.scenario->gauges.empty()) {
            trial["gauges"] = settings_.scenario->gauges;
        }
        std::ofstream(trial_scenario_) << trial.dump();
    }

    bool new_layout_file() const {
        return settings_.edit && settings_.panel && !std::filesystem::exists(*settings_.panel);
    }

    // A fresh copy of the module, tried in a child process.
    std::unique_ptr<ModuleTrial> start_trial() {
        write_trial_scenario();
        const std::filesystem::path copy = copies_.path() / (std::to_string(++loads_) + "-" +
                                                             settings_.module.filename().string());
        // The copy is made before the child starts, in member order.
        return std::unique_ptr<ModuleTrial>(new ModuleTrial{
            .copy = std::make_unique<ModuleCopy>(settings_.module, copy),
            .program = SpawnedProgram(settings_.program,
                                      {"--module", copy.string(), "run", trial_scenario_.string()},
                                      trial_time)});
    }

    // Why the copy at `copy` may not be loaded, by how its trial ended, naming
    // the module's file; nothing when it loaded and ran its update.
    std::optional<std::string> trial_fault(const IsolatedResult& result,
                                           const std::filesystem::path& copy) const {
        if (result.completed()) {
            return std::nullopt;
        }
        const std::optional<std::string> fault = fault_line(result.diagnostics);
        if (result.end == IsolatedResult::End::exited && result.code == 2 && fault) {
            return replaced(*fault, copy.string(), settings_.module.string());
        }
        std::string how;
        if (result.end == IsolatedResult::End::signalled) {
            how = "crashed (signal " + std::to_string(result.code) + ", " + result.text + ")";
        } else if (result.end == IsolatedResult::End::timed_out) {
            how = "did not load and run an update within " + std::to_string(trial_time.count()) +
                  " s";
        } else {
            how = "ended with exit status " + std::to_string(result.code);
        }
        const std::optional<std::string> report = report_line(result.diagnostics);
        return "cannot load module " + settings_.module.string() +
               ": tried in a child process, it " + how + (report ? ": " + *report : "");
    }

    // Loads the tried copy and the layout and builds the panel: with
    // `kept`, its tokens; else the cruise state. Faults name the module's
    // file, not its copy.
    std::unique_ptr<LoadedPanel> load(const TokenStore* kept, std::unique_ptr<ModuleCopy> tried) {
        auto loaded = std::make_unique<LoadedPanel>();
        const std::filesystem::path copy = tried->path();
        try {
            loaded->copy = std::move(tried);
            loaded->library = std::make_shared<ModuleLibrary>(copy);
            auto [layout, digest] = read_layout(*loaded->library);
            loaded->layout_digest = std::move(digest);
            build(*loaded, std::move(layout), kept);
        } catch (const BenchError& error) {
            throw BenchError(replaced(error.what(), copy.string(), settings_.module.string()));
        }
        return loaded;
    }

    // The layout served, read afresh, its gauges checked against the
    // library's, and the digest of the file's text.
    std::pair<PanelLayout, std::string> read_layout(const ModuleLibrary& library) const {
        const std::map<std::string, Size> sizes = gauge_sizes(library);
        if (!settings_.panel) {
            return {default_panel_layout(sizes), text_digest(default_panel_text())};
        }
        if (new_layout_file()) {
            return {PanelLayout{.source = settings_.panel->string(),
                                .width = new_layout_size.width,
                                .height = new_layout_size.height,
                                .background = default_panel_layout(sizes).background,
                                .gauges = {}},
                    text_digest("")};
        }
        const std::string text = read_input_file(*settings_.panel, InputLimits{}.max_bytes);
        return {parse_panel_layout(text, settings_.panel->string(), sizes), text_digest(text)};
    }

    // Builds the panel of `layout` over `loaded`'s library, which no panel
    // drives now: with `kept`, its tokens; else the cruise state.
    void build(LoadedPanel& loaded, PanelLayout layout, const TokenStore* kept) {
        loaded.layout = std::move(layout);
        loaded.panel = std::make_unique<Panel>(*loaded.library, settings_.simulation.get());
        Panel& panel = *loaded.panel;
        panel.set_repeat_timing(settings_.repeat);
        loaded.placed =
            *build_panel(panel, settings_.scenario ? &*settings_.scenario : nullptr, &loaded.layout,
                         kept != nullptr ? kept_start(*kept) : Start{.state = StartState::cruise});
        loaded.bitmaps = std::make_shared<const PanelBitmaps>(
            encode_panel_bitmaps(panel, loaded.placed.instances, salt_));
        loaded.faces = std::make_shared<PaintedFaces>(loaded.library, loaded.bitmaps);
        loaded.description = describe_layout(panel, loaded.layout, loaded.placed.instances);
        loaded.description["bitmaps"] = loaded.bitmaps->digest;
        loaded.description["lighting"]["start"] = settings_.night ? "night" : "day";
        loaded.description["module"] = settings_.module.string();
        if (settings_.edit) {
            loaded.description["edit"] = edit_description(loaded);
        }
    }

    // What the editor needs beyond the layout: the file it saves, the digest
    // of its text as loaded, and every gauge the module has, at its native
    // size.
    json edit_description(const LoadedPanel& loaded) const {
        json catalogue = json::array();
        for (const auto& [name, size] : gauge_sizes(*loaded.library)) {
            catalogue.push_back({{"name", name}, {"width", size.width}, {"height", size.height}});
        }
        return {{"file", settings_.panel->string()},
                {"digest", loaded.layout_digest},
                {"new", new_layout_file()},
                {"catalogue", catalogue}};
    }

    // Makes `loaded` the panel: opens it, runs its first update if asked,
    // and sends every viewer the new panel whole.
    void install(std::unique_ptr<LoadedPanel> loaded, bool first_update) {
        loaded_ = std::move(loaded);
        presses_.clear();
        learned_.clear();
        ++generation_;
        loaded_->description["generation"] = generation_;
        loaded_->panel->open();
        if (recording_) {
            recording_->watch(*loaded_->panel);
        }
        log_events(json("open"));
        if (first_update) {
            run_update();
        }
        refresh_views();
        view_changes_ = json::array();
        hub_.publish_panel(loaded_->bitmaps, loaded_->faces,
                           std::make_shared<const std::string>(page_json(loaded_->description)));
        sent_status_ = status();
        sent_lights_ = lights_json(*loaded_->panel);
        sent_held_ = held_json();
        hub_.publish("snapshot", page_json(snapshot()));
        sent_tokens_ = loaded_->panel->tokens().values();
        sent_updates_ = updates_;
        new_events_ = json::array();
        new_learned_ = json::array();
    }

    // The files as they are now, taken before each load: a change made
    // while loading is seen at the next check.
    void stamp_files() {
        module_file_.loaded = stamp_of(module_file_.path);
        module_file_.pending.reset();
        stamp_layout_file();
    }

    void stamp_layout_file() {
        if (layout_file_) {
            layout_file_->loaded = stamp_of(layout_file_->path);
            layout_file_->pending.reset();
        }
    }

    // The module and the layout loaded again, once a copy of the module has
    // been tried in a child process (the panel runs on meanwhile; a trial
    // under way is given up for a fresh one). On a fault the panel that ran
    // keeps running, and the files are tried again only once they change
    // again.
    void reload() {
        stamp_files();
        trial_.reset();
        try {
            trial_ = start_trial();
        } catch (const BenchError& error) {
            reload_failed(error.what());
        }
    }

    void check_trial() {
        if (!trial_) {
            return;
        }
        const std::optional<IsolatedResult> result = trial_->program.ended();
        if (!result) {
            return;
        }
        std::unique_ptr<ModuleTrial> trial = std::move(trial_);
        if (const std::optional<std::string> fault = trial_fault(*result, trial->copy->path())) {
            reload_failed(*fault);
            return;
        }
        std::unique_ptr<LoadedPanel> fresh;
        try {
            fresh = load(&loaded_->panel->tokens(), std::move(trial->copy));
        } catch (const BenchError& error) {
            reload_failed(error.what());
            return;
        }
        reloaded("reloaded " + settings_.module.filename().string() +
                 (settings_.panel ? " and " + settings_.panel->filename().string() : ""));
        // The fresh module's switches, key and selectors stand at their first
        // positions: the simulator's go back to them too, so that the two agree.
        if (settings_.simulation != nullptr) {
            settings_.simulation->module_loaded(fresh->panel->tokens());
        }
        install(std::move(fresh), true);
    }

    // The layout file alone loaded again, over the module loaded now: its
    // gauges built afresh, the tokens and the module's state (the dimmers,
    // the radios' modes) kept, as the simulator's. A layout that does not
    // parse, or names a gauge the bench cannot build, leaves the panel as it
    // was.
    void reload_layout() {
        stamp_layout_file();
        std::optional<PanelLayout> layout;
        std::string digest;
        try {
            std::tie(layout, digest) = read_layout(*loaded_->library);
            // A gauge's bitmaps and elements are checked before the panel
            // running now goes: no module code runs to build these.
            for (const LayoutGauge& entry : layout->gauges) {
                const GaugeInstance checked(loaded_->library->find_gauge(entry.name),
                                            loaded_->library->bitmaps());
            }
        } catch (const BenchError& error) {
            reload_failed(error.what());
            return;
        }
        // One panel at a time drives the library: the running one goes first.
        auto fresh = std::make_unique<LoadedPanel>();
        fresh->copy = std::move(loaded_->copy);
        fresh->library = loaded_->library;
        fresh->layout_digest = std::move(digest);
        const TokenStore kept = loaded_->panel->tokens();
        PanelLayout before = loaded_->layout;
        std::string digest_before = loaded_->layout_digest;
        loaded_->panel.reset();
        try {
            build(*fresh, std::move(*layout), &kept);
        } catch (const BenchError& error) {
            reload_failed(error.what());
            fresh->layout_digest = std::move(digest_before);
            rebuild_after_fault(*fresh, std::move(before), kept);
            install(std::move(fresh), true);
            return;
        }
        reloaded("reloaded " + settings_.panel->filename().string() + ", the layout alone (" +
                 settings_.module.filename().string() + " and its state kept)");
        install(std::move(fresh), true);
    }

    // The layout that ran before, built again after a new one failed to be;
    // should the module fail that too, a panel of no gauge, so that the loop
    // runs on and the next change of a file is tried.
    void rebuild_after_fault(LoadedPanel& loaded, PanelLayout before, const TokenStore& kept) {
        try {
            build(loaded, before, &kept);
        } catch (const BenchError& error) {
            before.gauges.clear();
            build(loaded, std::move(before), &kept);
            reload_failed(std::string(error.what()) + " (the panel now shows no gauge)");
        }
    }

    void reloaded(const std::string& message) {
        reload_status_ = {{"ok", true}, {"message", message}};
        tell(message);
    }

    void reload_failed(const std::string& fault) {
        reload_status_ = {{"ok", false}, {"message", fault}};
        tell("not reloaded: " + fault + "; the panel loaded before runs on");
    }

    void tell(const std::string& line) const {
        if (settings_.report) {
            settings_.report(line);
        }
    }

    // A changed module reloads the module and the layout; a changed layout
    // alone, the layout.
    void check_files() {
        const bool module_changed = module_file_.settled_change();
        const bool layout_changed = layout_file_ && layout_file_->settled_change();
        if (module_changed) {
            reload();
        } else if (layout_changed) {
            reload_layout();
        }
    }

    // The layout entry drawn topmost at a panel point, and the point in that
    // gauge's background pixels.
    std::optional<PanelHit> gauge_at(double x, double y) const {
        const PanelLayout& layout = loaded_->layout;
        if (!(x >= 0 && y >= 0 && x < layout.width && y < layout.height)) {
            return std::nullopt;
        }
        const Point pixel{static_cast<int32_t>(x), static_cast<int32_t>(y)};
        return kav::bench::gauge_at(loaded_->placed, *loaded_->panel, pixel);
    }

    void apply(const PressCommand& press) {
        const Panel::Pointer pointer = pointer_of(press.viewer);
        release(pointer, press.at);
        const auto found = gauge_at(press.x, press.y);
        if (!found) {
            return;
        }
        auto [entry, instance, point] = *found;
        Panel& panel = *loaded_->panel;
        const MouseWalk list = walk_mouse_list(panel.gauge(instance).header().mouse_rects);
        if (press.reach > 0) {
            // Half a fingertip, through the entry's scale into the gauge's pixels.
            const LayoutGauge& placed = loaded_->layout.gauges[entry];
            const Size native = panel.gauge(instance).size();
            point = touched_point(list.entries, point, native,
                                  {.half_width = press.reach * native.width / placed.width,
                                   .half_height = press.reach * native.height / placed.height});
        }
        const std::optional<std::size_t> rect = panel.press(instance, point, pointer);
        if (!rect) {
            return;
        }
        json sent = log_events(json(entry));
        if (list.entries[*rect].callback != nullptr) {
            learned_[{entry, *rect}] = sent;
            new_learned_.push_back({entry, *rect, sent});
        }
        presses_.push_back({.pointer = pointer, .entry = entry, .since = press.at});
    }

    void apply(const ReleaseCommand& release_command) {
        release(pointer_of(release_command.viewer), release_command.at);
    }

    // A page that goes while holding a rectangle never releases it.
    void apply(const ViewerGoneCommand& gone) { release(pointer_of(gone.viewer), Clock::now()); }

    // Releases the pointer's press, once it has made the repeats due by the
    // time the release came.
    void release(Panel::Pointer pointer, Clock::time_point at) {
        const auto held = std::ranges::find(presses_, pointer, &ViewerPress::pointer);
        if (held == presses_.end()) {
            return;
        }
        repeat_until(*held, at);
        loaded_->panel->release(pointer);
        presses_.erase(held);
    }

    // The repeats of a held press due by `now`, at the host's timing in the
    // viewer's own seconds. Those that fell due while the loop was held up
    // (a slow machine) are made two a tick at most and the rest dropped, as a
    // desktop's timer runs them together, rather than spun through at once.
    void repeat_until(ViewerPress& held, Clock::time_point now) {
        constexpr uint64_t most_at_once = 2;
        const uint64_t due =
            settings_.repeat.due_after(std::chrono::duration<double>(now - held.since).count());
        if (due <= held.repeats) {
            return;
        }
        loaded_->panel->hold(static_cast<int>(std::min(due - held.repeats, most_at_once)),
                             held.pointer);
        log_events(json(held.entry));
        held.repeats = due;
    }

    void apply(const SetTokensCommand& command) {
        if (command.feed && settings_.simulation != nullptr) {
            std::vector<uint32_t> tokens;
            for (const TokenSetting& setting : command.settings) {
                tokens.push_back(setting.token);
            }
            settings_.simulation->give(tokens);
        }
        set_tokens(loaded_->panel->tokens(), command.settings);
    }

    void apply(const SendEventsCommand& command) {
        for (const SentEvent& event : command.events) {
            loaded_->panel->send_event(event);
        }
        log_events(json("api"));
    }

    // The UDP input's datagrams since the last tick, each a command; one that
    // is none is counted and said on the page.
    void take_input() {
        if (!input_) {
            return;
        }
        for (const std::string& line : input_->take(most_input_bytes, most_input_lines)) {
            try {
                LiveCommand command = input_command(line);
                std::visit([this](auto& each) { apply(each); }, command);
            } catch (const BenchError& error) {
                ++input_refused_;
                input_refusal_ = error.what();
            }
        }
        input_refused_ += input_->too_long() - input_too_long_;
        if (input_->too_long() != input_too_long_) {
            input_refusal_ =
                "a datagram of more than " + std::to_string(most_input_bytes) + " bytes";
        }
        input_too_long_ = input_->too_long();
    }

    void apply(const LoopCommand& command) {
        switch (command.action) {
        case LoopAction::play:
            running_ = true;
            fault_.clear();
            break;
        case LoopAction::pause:
            running_ = false;
            pending_steps_ = 0;
            break;
        case LoopAction::step:
            if (!running_) {
                pending_steps_ =
                    std::min(pending_steps_ + std::max(command.count, 0), most_pending_steps);
            }
            break;
        }
    }

    void apply(const ReloadCommand&) { reload(); }

    void apply(EditCommand& command) {
        const auto [status, answer] = edit(command);
        command.answer(status, page_json(answer));
    }

    // The editor's layout as the file it makes: its text, each gauge's line,
    // the parser's refusal or none, the layout checks' findings; saved
    // (written whole or not at all, then reloaded at once) when asked and
    // the parser takes it. The file must be as the editor read it.
    std::pair<int, json> edit(const EditCommand& command) {
        const std::filesystem::path& file = *settings_.panel;
        const ModuleLibrary& library = *loaded_->library;
        const std::map<std::string, Size> sizes = gauge_sizes(library);
        const auto fault = [](int status, const std::string& message) {
            return std::pair<int, json>{status, {{"message", message}}};
        };
        std::string text;
        PanelLayout original;
        try {
            if (std::filesystem::exists(file)) {
                text = read_input_file(file, InputLimits{}.max_bytes);
            }
            if (text_digest(text) != command.base) {
                return fault(409, file.string() + " has changed since the editor read it: the "
                                                  "page shows it as it is now once it reloads");
            }
            if (!text.empty()) {
                original = parse_panel_layout(text, file.string(), sizes, OffPanel::kept);
            }
        } catch (const BenchError& error) {
            return fault(409, error.what());
        }
        EditedText edited;
        try {
            edited = edited_layout_text(text, original, command.layout, sizes);
        } catch (const BenchError& error) {
            return fault(400, error.what());
        }
        json answer = {{"text", edited.text}, {"lines", edited.lines}};
        json refusal = nullptr;
        try {
            parse_panel_layout(edited.text, file.string(), sizes);
        } catch (const BenchError& error) {
            refusal = error.what();
        }
        json findings = json::array();
        try {
            const PanelLayout placed =
                parse_panel_layout(edited.text, file.string(), sizes, OffPanel::kept);
            findings = layout_findings_json(
                placed, check_layout(placed, library, {.screen_dpi = command.screen_dpi}));
        } catch (const BenchError&) {
            // Refused whatever the gauges' places: the refusal says why.
        }
        answer["refusal"] = refusal;
        answer["findings"] = findings;
        if (!command.save) {
            return {200, answer};
        }
        if (!refusal.is_null()) {
            return {422, answer};
        }
        try {
            write_output_file(file, edited.text.data(), edited.text.size());
        } catch (const BenchError& error) {
            return fault(500, error.what());
        }
        tell("saved " + file.string() + " from the editor");
        reload_layout();
        answer["saved"] = file.string();
        answer["digest"] = text_digest(edited.text);
        return {200, answer};
    }

    // One update of the loop: what a scenario has due, then the panel's
    // update.
    void update() {
        Panel& panel = *loaded_->panel;
        if (playback_ && !playback_->finished()) {
            try {
                for (const std::string& label :
                     playback_->before_update(panel, scenario_simulator(), loaded_->placed)) {
                    add_log_row(
                        {{"t", round_for_view(panel.time())}, {"note", "dump \"" + label + "\""}});
                }
            } catch (const BenchError& error) {
                scenario_fault_ = error.what();
            }
            log_events(json("scenario"));
        }
        run_update();
        refresh_views();
    }

    void run_update() {
        loaded_->panel->update();
        ++updates_;
        log_events(json("update"));
    }

    ScenarioSimulator* scenario_simulator() { return settings_.simulation.get(); }

    // Whether the simulation gives an event an effect; on a passive panel,
    // whether the bench's simulator would.
    bool knows(uint32_t event_id) const {
        if (settings_.simulation != nullptr) {
            return settings_.simulation->knows(event_id);
        }
        const std::vector<uint32_t> known = Simulator::known_events();
        return std::ranges::find(known, event_id) != known.end();
    }

    // Logs the events sent since the last call as sent by `from`: a layout
    // entry, or what the panel was doing ("update", "open", "scenario").
    // Returns the rows.
    json log_events(const json& from) {
        Panel& panel = *loaded_->panel;
        json rows = json::array();
        const std::vector<SentEvent> events = panel.events_since(loaded_->events_seen);
        uint64_t number = panel.event_count() - events.size();
        for (const SentEvent& event : events) {
            const EventInfo* info = find_event(event.id);
            json row = {{"n", number++},
                        {"t", round_for_view(panel.time())},
                        {"g", from},
                        {"id", hex(event.id)},
                        {"name", info != nullptr ? json(info->name) : json(nullptr)},
                        {"v", event.value},
                        {"known", knows(event.id)}};
            rows.push_back(row);
            add_log_row(row);
        }
        loaded_->events_seen = panel.event_count();
        return rows;
    }

    // A row of the event log, for the next message and new viewers.
    void add_log_row(const json& row) {
        if (recording_) {
            recording_->event(row);
        }
        new_events_.push_back(row);
        log_.push_back(row);
        if (log_.size() > logged_events) {
            log_.pop_front();
        }
    }

    // The views of every entry after the last update; the changes since the
    // last message are gathered for the next.
    void refresh_views() {
        LoadedPanel& loaded = *loaded_;
        if (loaded.views.size() != loaded.placed.instances.size()) {
            loaded.views.assign(loaded.placed.instances.size(), {});
            for (std::size_t entry = 0; entry < loaded.placed.instances.size(); ++entry) {
                loaded.views[entry] =
                    views_of(loaded.panel->gauge(loaded.placed.instances[entry]), nullptr);
            }
            return;
        }
        for (std::size_t entry = 0; entry < loaded.placed.instances.size(); ++entry) {
            std::vector<ElementView> now =
                views_of(loaded.panel->gauge(loaded.placed.instances[entry]), &loaded.views[entry]);
            for (std::size_t index = 0; index < now.size(); ++index) {
                json change = view_change_json(loaded.views[entry][index], now[index]);
                if (!change.empty()) {
                    view_changes_.push_back({entry, index, change});
                }
            }
            loaded.views[entry] = std::move(now);
        }
    }

    json status() const {
        json scenario = nullptr;
        if (playback_) {
            scenario = {{"source", playback_->scenario().source},
                        {"steps", playback_->scenario().steps.size()},
                        {"step", playback_->step()},
                        {"updates_left", playback_->updates_left()},
                        {"finished", playback_->finished()},
                        {"fault", scenario_fault_.empty() ? json(nullptr) : json(scenario_fault_)}};
        }
        return {{"running", running_},
                {"simulated", settings_.simulation != nullptr},
                {"input", input_ ? json{{"address", "udp " + input_->address()},
                                        {"refused", input_refused_},
                                        {"refusal", input_refusal_.empty() ? json(nullptr)
                                                                           : json(input_refusal_)}}
                                 : json(nullptr)},
                {"recording", recording_ ? json(recording_->path().string()) : json(nullptr)},
                {"simulation",
                 settings_.simulation != nullptr ? settings_.simulation->status() : json(nullptr)},
                {"generation", generation_},
                {"reload", reload_status_},
                {"fault", fault_.empty() ? json(nullptr) : json(fault_)},
                {"scenario", scenario},
                {"viewers", hub_.viewers()}};
    }

    json token_changes() {
        json changes = json::object();
        const TokenStore& tokens = loaded_->panel->tokens();
        for (const auto& [token, value] : tokens.values()) {
            auto sent = sent_tokens_.find(token);
            if (sent == sent_tokens_.end() || !same_value(sent->second, value)) {
                changes[token_key(token)] = token_value(token, tokens);
            }
        }
        sent_tokens_ = tokens.values();
        return changes;
    }

    void publish_tick() {
        json message = json::object();
        if (updates_ != sent_updates_) {
            message["n"] = updates_;
            message["t"] = round_for_view(loaded_->panel->time());
            sent_updates_ = updates_;
        }
        if (!view_changes_.empty()) {
            message["g"] = std::exchange(view_changes_, json::array());
        }
        if (json tokens = token_changes(); !tokens.empty()) {
            message["tk"] = tokens;
        }
        if (!new_events_.empty()) {
            message["ev"] = std::exchange(new_events_, json::array());
        }
        if (!new_learned_.empty()) {
            message["learned"] = std::exchange(new_learned_, json::array());
        }
        if (json now = status(); now != sent_status_) {
            message["st"] = now;
            sent_status_ = std::move(now);
        }
        if (json now = lights_json(*loaded_->panel); now != sent_lights_) {
            message["lt"] = now;
            sent_lights_ = std::move(now);
        }
        if (json now = held_json(); now != sent_held_) {
            message["hd"] = now;
            sent_held_ = std::move(now);
        }
        if (!message.empty()) {
            hub_.publish("tick", page_json(message));
        }
    }

    // The whole panel, as a viewer that has seen nothing needs it.
    json snapshot() const {
        const LoadedPanel& loaded = *loaded_;
        json views = json::array();
        for (const std::vector<ElementView>& gauge : loaded.views) {
            json elements = json::array();
            for (const ElementView& view : gauge) {
                elements.push_back(view_json(view));
            }
            views.push_back(elements);
        }
        json tokens = json::object();
        for (const auto& [token, value] : loaded.panel->tokens().values()) {
            tokens[token_key(token)] = token_value(token, loaded.panel->tokens());
        }
        json learned = json::array();
        for (const auto& [rect, events] : learned_) {
            learned.push_back({rect.first, rect.second, events});
        }
        return {{"layout", loaded.description},
                {"n", updates_},
                {"t", round_for_view(loaded.panel->time())},
                {"views", views},
                {"tokens", tokens},
                {"events", json(log_)},
                {"learned", learned},
                {"lights", lights_json(*loaded.panel)},
                {"held", held_json()},
                {"status", status()}};
    }

    // The rectangles the panel holds pressed, in the order they were
    // pressed: [entry, rect] each, the rectangle by its place in the gauge's
    // mouse list.
    json held_json() const {
        const LoadedPanel& loaded = *loaded_;
        json held = json::array();
        for (const Panel::HeldPress& press : loaded.panel->presses()) {
            const auto entry = std::ranges::find(loaded.placed.instances, press.gauge);
            if (entry != loaded.placed.instances.end()) {
                held.push_back({entry - loaded.placed.instances.begin(), press.rect});
            }
        }
        return held;
    }

    LiveHub& hub_;
    LiveSettings settings_;
    // Begins the bitmaps' digest: drawn afresh for each run, so that no page
    // the server has not sent it to can name a bitmap.
    const uint64_t salt_ = [] {
        std::random_device random;
        return (uint64_t{random()} << 32) ^ random();
    }();
    CopyFolder copies_;
    std::unique_ptr<LineReceiver> input_;
    uint64_t input_refused_ = 0;
    uint64_t input_too_long_ = 0;
    std::string input_refusal_;
    std::optional<SessionRecording> recording_;
    const std::filesystem::path trial_scenario_ = copies_.path() / "trial.json";
    std::unique_ptr<ModuleTrial> trial_; // a reload's, under way
    WatchedFile module_file_{.path = settings_.module, .loaded = {}, .pending = {}};
    std::optional<WatchedFile> layout_file_;
    std::optional<ScenarioPlayback> playback_;
    std::unique_ptr<LoadedPanel> loaded_;
    uint64_t loads_ = 0;
    uint64_t generation_ = 0;
    uint64_t ticks_ = 0;
    uint64_t updates_ = 0;
    bool running_ = true;
    int pending_steps_ = 0;
    std::vector<ViewerPress> presses_; // held, in the order they were made
    std::map<std::pair<std::size_t, std::size_t>, json> learned_; // events of each callback
                                                                  // rectangle's last press
    std::deque<json> log_;
    std::string fault_;
    std::string scenario_fault_;
    json reload_status_;
    // What the last message left to send, and what the page was sent.
    json view_changes_ = json::array();
    json new_events_ = json::array();
    json new_learned_ = json::array();
    std::map<uint32_t, VarValue> sent_tokens_;
    uint64_t sent_updates_ = 0;
    json sent_status_;
    json sent_lights_;
    json sent_held_ = json::array();
};

LiveSession::LiveSession(LiveHub& hub, LiveSettings settings) {
    std::unique_ptr<LineReceiver> input;
    if (settings.input) {
        input = std::make_unique<LineReceiver>(settings.input->address, settings.input->port);
        input_port_ = input->port();
    }
    std::promise<void> loaded;
    std::future<void> first_load = loaded.get_future();
    thread_ = std::thread([this, &hub, settings = std::move(settings), input = std::move(input),
                           loaded = std::move(loaded)]() mutable {
        std::optional<Loop> loop;
        try {
            loop.emplace(hub, std::move(settings), std::move(input));
            loaded.set_value();
        } catch (...) {
            loaded.set_exception(std::current_exception());
            return;
        }
        auto next = Clock::now();
        while (!stopping_) {
            loop->tick();
            next += update_period;
            const auto now = Clock::now();
            // Behind by more than a few updates (a reload, a slow machine):
            // the loop starts its beat again rather than racing to catch up.
            if (now - next > 4 * update_period) {
                next = now;
            }
            std::this_thread::sleep_until(next);
        }
    });
    try {
        first_load.get();
    } catch (...) {
        thread_.join();
        throw;
    }
}

LiveSession::~LiveSession() {
    stopping_ = true;
    thread_.join();
}

} // namespace kav::bench
