// The host: a panel of gauge instances over one loaded module, with the
// simulator's tokens, the update loop, the mouse and the key events sent.
#pragma once

#include "bench/host/event_log.h"
#include "bench/host/gauge_instance.h"
#include "bench/host/module_library.h"
#include "bench/host/panel_action.h"
#include "bench/host/repeat_timing.h"
#include "bench/host/token_store.h"
#include "model/host_services.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace kav::bench {

// The simulator behind the panel. Before each panel update it is given the key
// events sent since its last step and moves the simulated world on by
// `seconds`; its changes reach the gauges through the tokens, never from inside
// a module callback.
class Simulation {
  public:
    virtual ~Simulation() = default;
    virtual void step(std::span<const SentEvent> events, double seconds, TokenStore& tokens) = 0;
};

// The call the host was making into the module when an event came: a gauge's
// update (its element callbacks run inside it), a click, a service call, one
// of its other header routines, or a module routine.
enum class EventSource {
    update,
    mouse,
    service,
    query,
    install,
    initialise,
    generate,
    draw,
    kill,
    module_init,
    module_deinit,
};
// "update", "mouse callback", "service call", "install routine", ...
const char* event_source_name(EventSource source);

// An event sent from a call where no gauge sends one: any but an update, a
// click or a service call. `gauge` is the one whose routine was running;
// empty for a module routine.
struct MisplacedEvent {
    SentEvent event;
    EventSource source;
    std::string gauge;
};

// What lies under a point of a gauge.
struct MouseInfo {
    int32_t cursor = cursor::none;
    uint32_t tooltip_id = 0;
    bool operator==(const MouseInfo&) const = default;
};

// The simulator's clock, token 557, as the panel's updates run it: each
// update moves it one period on, counted in whole updates from the time last
// set, so that it never drifts in the last bits.
class UpdateClock {
  public:
    // What the clock reads after one more update, `now` being what it reads
    // now.
    double advance(double now);
    // Updates since the time was last set.
    uint64_t updates() const { return updates_; }

  private:
    double origin_ = 0;    // the time last set
    uint64_t updates_ = 0; // updates since then
    double written_ = 0;   // what the clock last gave
};

// What the panel does with the host's working fields of the module's records
// and of its copies of them: leaves them as they are, or writes a pattern into
// every one (those the bench itself uses aside) before every update and every
// variable it looks up, as a host may use them.
enum class HostFields { untouched, written };

// A token a gauge looked up through the host's lookup_variable, and where the
// module was when it did: the call the host was making into it, and in an
// update the element callback running, in a click the rectangle's.
struct TokenLookup {
    std::size_t gauge = 0; // the instance
    EventSource source = EventSource::update;
    std::optional<std::size_t> element = std::nullopt; // its chain index
    std::optional<std::size_t> axis = std::nullopt;    // the element's axis; none: a string's text
    std::optional<std::size_t> rect = std::nullopt;    // its index in the mouse list
    uint32_t token = 0;
    auto operator<=>(const TokenLookup&) const = default;
};

class Panel {
  public:
    static constexpr int updates_per_second = 18;
    static constexpr double update_period = 1.0 / updates_per_second; // seconds
    static constexpr uint32_t rectangle_event_value = 0; // sent with a rectangle's own key event

    // Hands the module its services and calls its initialisation routine. One
    // panel at a time may drive a library. Without a simulation the tokens
    // change only when the caller sets them.
    explicit Panel(ModuleLibrary& library, Simulation* simulation = nullptr,
                   HostFields host_fields = HostFields::untouched);
    // Kills every gauge, then calls the module's de-initialisation routine.
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // Builds an instance of the gauge named exactly `name` through its query,
    // install and initialise routines, with text buffers of `text_capacity`
    // bytes; returns its index.
    std::size_t add_gauge(std::string_view name,
                          std::size_t text_capacity = GaugeInstance::text_buffer_size);
    std::size_t gauge_count() const { return gauges_.size(); }
    GaugeInstance& gauge(std::size_t index);
    const GaugeInstance& gauge(std::size_t index) const;

    // Runs one header routine of gauge `index`, as the host's panel system does
    // at its own times: install passes the library's resource handle, generate
    // the given phase.
    void call_routine(std::size_t index, ListOperation routine, uint32_t phase = 0);

    TokenStore& tokens() { return tokens_; }
    const TokenStore& tokens() const { return tokens_; }
    double time() const { return tokens_.number(tokens::simulation_time); }

    // Opening the panel: service id 3, then 5, to every gauge callback.
    void open();
    void service(int32_t service_id, uint32_t extra = 0);

    // `count` panel updates: the simulation's step, every live gauge's update
    // routine, then the clock. After n updates from a time T (token 557 as last
    // set) the clock reads exactly T + n / 18.
    void update(int count = 1);

    // The mouse, at points in the gauge's background pixels. Each pointer
    // holds at most one press: a scenario presses with the first, and the
    // live view gives each viewer its own, so that two can hold two
    // rectangles at once. Throws BenchError for a point outside the gauge.
    using Pointer = PanelAction::Pointer;
    static constexpr Pointer scenario_pointer = 0;
    // Releases the pointer's press, then acts on the first child rectangle
    // that holds the point; returns the child's index in the gauge's mouse
    // list, none when no child holds the point.
    std::optional<std::size_t> press(std::size_t gauge, Point point,
                                     Pointer pointer = scenario_pointer);
    // Each tick acts on the pointer's press again if it repeats.
    void hold(int ticks, Pointer pointer = scenario_pointer);
    // Acts on the pointer's press as often as the repeat timing has it due
    // by the end of the next update, counting the time held in updates from
    // the press (n/18 s after n updates): called before each update, a held
    // rectangle repeats as the host repeats it. Ticks of hold() are not
    // counted.
    void repeat_due(Pointer pointer = scenario_pointer);
    void release(Pointer pointer = scenario_pointer);
    void click(std::size_t gauge, Point point, Pointer pointer = scenario_pointer);
    // The presses held, in the order they were made.
    struct HeldPress {
        Pointer pointer;
        std::size_t gauge;
        std::size_t rect; // the child's index in the gauge's mouse list
    };
    std::vector<HeldPress> presses() const;
    const RepeatTiming& repeat_timing() const { return repeat_timing_; }
    void set_repeat_timing(const RepeatTiming& timing) { repeat_timing_ = timing; }
    MouseInfo mouse_at(std::size_t gauge, Point point) const;

    // The key events sent, numbered from 0 in the order they were sent. The
    // panel keeps the last event_log_length of them: a held rectangle may send
    // millions.
    static constexpr std::size_t event_log_length = 10000;
    uint64_t event_count() const { return events_.count(); }
    // The kept events numbered `first` and later, oldest first.
    std::vector<SentEvent> events_since(uint64_t first) const { return events_.since(first); }
    // Every kept event, oldest first.
    std::vector<SentEvent> events() const { return events_.kept(); }
    // Forgets the kept events; the numbering goes on.
    void clear_events() { events_.clear(); }

    // A key event sent from outside the module (a hardware switch, a
    // script), as a gauge sends one: logged, and the simulation's at its next
    // step.
    void send_event(const SentEvent& event);

    // From now on `watcher` (when given) is told of every action the panel is
    // asked to do from outside the module, as it does it: presses, holds,
    // releases, service ids and events sent from outside; opening the panel
    // is not told.
    void watch_actions(std::function<void(const PanelAction&)> watcher) {
        watcher_ = std::move(watcher);
    }

    // From now on `watcher` (when given) is told, on every update, of the
    // tokens as its gauges read them: once the simulation has stepped.
    void watch_updates(std::function<void(const TokenStore&)> watcher) {
        update_watcher_ = std::move(watcher);
    }

    // From now on every lookup is added to `lookups` (null to stop); the
    // caller keeps it alive meanwhile.
    void record_lookups(std::set<TokenLookup>* lookups) { lookups_ = lookups; }

    // The first misplaced_events_kept events sent from where no gauge sends
    // one (MisplacedEvent), oldest first, and how many there were. They are
    // handed on like any other.
    static constexpr std::size_t misplaced_events_kept = 16;
    const std::vector<MisplacedEvent>& misplaced_events() const { return misplaced_; }
    uint64_t misplaced_event_count() const { return misplaced_count_; }

    // Host working fields written so far (HostFields::written).
    uint64_t host_fields_written() const { return host_fields_written_; }

  private:
    struct Pressed {
        Pointer pointer;
        std::size_t gauge;
        Point point;
        const MouseRect* rect;
        std::size_t index;          // the rectangle's in the gauge's mouse list
        uint64_t pressed_at;        // updates run before the press
        uint64_t timed_repeats = 0; // acted by repeat_due
    };
    class ModuleCall;
    struct Services;

    // Runs the header routine `operation` with `gauge` as the instance it
    // drives.
    void drive(GaugeInstance& gauge, ListOperation operation, uint32_t argument = 0);
    void check_point(std::size_t gauge, Point point) const;
    void act(const Pressed& pressed);
    // The pointer's press, or null.
    Pressed* pressed_by(Pointer pointer);
    // Lets go of the pointer's press, if it holds one, without telling.
    void forget_press(Pointer pointer);
    void repeat(const Pressed& pressed, uint64_t times);
    // The simulation takes the events sent since its last step and moves on by
    // `seconds`.
    void step_simulation(double seconds);

    void on_list_operation(Element* root, ListOperation operation, uint32_t argument);
    void on_send_event(uint32_t event_id, uint32_t value);
    void on_lookup(uint32_t token);

    // The pattern the next writing of host fields uses.
    HostFieldWriter host_field_writer();

    void tell(const PanelAction& action) const {
        if (watcher_) {
            watcher_(action);
        }
    }

    ModuleLibrary& library_;
    Simulation* simulation_;
    std::function<void(const PanelAction&)> watcher_;
    std::function<void(const TokenStore&)> update_watcher_;
    HostFields host_fields_;
    uint64_t host_fields_written_ = 0;
    TokenStore tokens_;
    std::vector<std::unique_ptr<GaugeInstance>> gauges_;
    EventLog events_{event_log_length};
    std::vector<SentEvent> unsimulated_; // sent since the simulation's last step
    std::vector<Pressed> pressed_;       // oldest first
    RepeatTiming repeat_timing_;
    uint64_t updates_run_ = 0;
    GaugeInstance* driving_ = nullptr;
    std::optional<TokenLookup> calling_; // the gauge (and rectangle) of a click or service call
    std::set<TokenLookup>* lookups_ = nullptr;

    EventSource source_ = EventSource::update; // of the call into the module being made
    std::vector<MisplacedEvent> misplaced_;
    uint64_t misplaced_count_ = 0;
    std::vector<std::string> faults_; // calls the module made that the host could not honour
    UpdateClock clock_;
};

} // namespace kav::bench
