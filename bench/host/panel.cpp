/*
 * Hosts the gauges of one loaded module and answers the services the module calls. Each call into
 * the module is wrapped in a ModuleCall, so that a service, which gets no context, finds its panel
 * through calling_panel; drive also names the gauge whose routine runs, which list operations
 * need. Events sent go to the log and, with a simulation, to a queue that its next step takes.
 * Presses are kept per pointer, and act carries out both the first press and its repeats. Gauges
 * go through query, install and initialise before any update, and are killed before the module is
 * de-initialised.
 */
#include "bench/host/panel.h"

#include "bench/host/error.h"
#include "bench/host/mouse_list.h"

#include <algorithm>
#include <utility>

namespace kav::bench {
namespace {

// The source of an event sent from inside a header routine.
EventSource routine_source(ListOperation operation) {
    switch (operation) {
    case ListOperation::query:
        return EventSource::query;
    case ListOperation::install:
        return EventSource::install;
    case ListOperation::initialise:
        return EventSource::initialise;
    case ListOperation::update:
        return EventSource::update;
    case ListOperation::generate:
        return EventSource::generate;
    case ListOperation::draw:
        return EventSource::draw;
    case ListOperation::kill:
        return EventSource::kill;
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return EventSource::update;
}

const char* operation_name(ListOperation operation) {
    switch (operation) {
    case ListOperation::query:
        return "query";
    case ListOperation::install:
        return "install";
    case ListOperation::initialise:
        return "initialise";
    case ListOperation::update:
        return "update";
    case ListOperation::generate:
        return "generate";
    case ListOperation::draw:
        return "draw";
    case ListOperation::kill:
        return "kill";
    }
    return "unknown";
}

// The panel the module is calling back into. The host's services carry no
// context of their own, and the module calls them only from inside a call the
// host made into it, on the host's panel thread: each panel sets this around
// every call it makes into the module.
thread_local Panel* calling_panel = nullptr;

} // namespace

const char* event_source_name(EventSource source) {
    switch (source) {
    case EventSource::update:
        return "update";
    case EventSource::mouse:
        return "mouse callback";
    case EventSource::service:
        return "service call";
    case EventSource::query:
        return "query routine";
    case EventSource::install:
        return "install routine";
    case EventSource::initialise:
        return "initialise routine";
    case EventSource::generate:
        return "generate routine";
    case EventSource::draw:
        return "draw routine";
    case EventSource::kill:
        return "kill routine";
    case EventSource::module_init:
        return "module initialisation routine";
    case EventSource::module_deinit:
        return "module de-initialisation routine";
    }
    return "unknown call";
}

// Marks the panel as the one the module calls back into for the length of one
// call into the module, and what that call is; calls may nest (a header
// routine inside a service), the innermost telling.
class Panel::ModuleCall {
  public:
    // Each exchange installs the new value and keeps the old one, so nested calls unwind in order.
    ModuleCall(Panel& panel, EventSource source)
        : panel_(panel), previous_(std::exchange(calling_panel, &panel)),
          previous_source_(std::exchange(panel.source_, source)) {}
    // Runs on an exception too, so the panel and source of the outer call come back however this
    // one ends.
    ~ModuleCall() {
        calling_panel = previous_;
        panel_.source_ = previous_source_;
    }
    // A copy would restore the previous panel and source a second time, at the wrong moment.
    ModuleCall(const ModuleCall&) = delete;
    ModuleCall& operator=(const ModuleCall&) = delete;

  private:
    Panel& panel_;
    Panel* previous_;
    EventSource previous_source_;
};

// The host's table of services, as the module calls it.
struct Panel::Services {
    // The module calls a plain function pointer that says nothing of which operation it is, so
    // each operation gets its own instantiation. With no panel calling, the request is dropped.
    template <ListOperation operation> static void KAV_CALLBACK list(Element* root) {
        if (calling_panel != nullptr) {
            calling_panel->on_list_operation(root, operation, 0);
        }
    }
    // The same for install and generate, whose services carry an argument.
    template <ListOperation operation>
    static void KAV_CALLBACK list_with_argument(Element* root, uint32_t argument) {
        if (calling_panel != nullptr) {
            calling_panel->on_list_operation(root, operation, argument);
        }
    }
    static void KAV_CALLBACK send_event(uint32_t event_id, uint32_t value) {
        if (calling_panel != nullptr) {
            calling_panel->on_send_event(event_id, value);
        }
    }
    static void KAV_CALLBACK lookup_variable(ModuleVar* variable) {
        if (calling_panel != nullptr && variable != nullptr) {
            // The pattern goes in before the token store fills the variable, so that the fill has
            // the last word on what the module reads.
            if (calling_panel->host_fields_ == HostFields::written) {
                HostFieldWriter writer = calling_panel->host_field_writer();
                writer.write(*variable, RecordOwner::module);
                calling_panel->host_fields_written_ += writer.fields_written();
            }
            calling_panel->tokens_.fill(*variable);
            calling_panel->on_lookup(variable->token);
        }
    }

    // Static, so the pointer the constructor hands to the module stays valid whichever panel comes
    // and goes.
    static constexpr HostServices table = {
        .element_list_query = list<ListOperation::query>,
        .element_list_install = list_with_argument<ListOperation::install>,
        .element_list_initialise = list<ListOperation::initialise>,
        .element_list_update = list<ListOperation::update>,
        .element_list_generate = list_with_argument<ListOperation::generate>,
        .element_list_draw = list<ListOperation::draw>,
        .element_list_kill = list<ListOperation::kill>,
        .send_event = send_event,
        .lookup_variable = lookup_variable,
    };
};

Panel::Panel(ModuleLibrary& library, Simulation* simulation, HostFields host_fields)
    : library_(library), simulation_(simulation), host_fields_(host_fields) {
    ImportEntry& entry = library_.services_entry();
    // A non-null entry means another panel drives this library. Throwing before the assignment
    // leaves that panel's services in place.
    if (entry.services != nullptr) {
        throw BenchError("module " + library_.path().string() + " is already driven by a panel");
    }
    // Set before module_init, which may already call the services.
    entry.services = &Services::table;
    ModuleCall call(*this, EventSource::module_init);
    library_.linkage().module_init();
}

Panel::~Panel() {
    {
        // This scope ends the kill call before the de-initialisation call begins, so events sent
        // from each carry their own source.
        ModuleCall call(*this, EventSource::kill);
        for (auto& gauge : gauges_) {
            if (gauge->killed()) {
                continue; // killed already, by call_routine
            }
            // Set by hand rather than through drive, which throws on a fault: a destructor must
            // not throw.
            driving_ = gauge.get();
            gauge->header().kill();
        }
        driving_ = nullptr;
    }
    ModuleCall call(*this, EventSource::module_deinit);
    library_.linkage().module_deinit();
    // Cleared last, so that module_deinit can still use the services; from here on another panel
    // may take the library.
    library_.services_entry().services = nullptr;
}

// A gauge's routine may operate only on its own element list, so the root must be that of the
// gauge being driven. A mismatch is noted rather than thrown, because the module's routine is
// still running; drive throws it once the routine has returned.
void Panel::on_list_operation(Element* root, ListOperation operation, uint32_t argument) {
    if (driving_ == nullptr || driving_->source_root() != root) {
        faults_.push_back(std::string("the ") + operation_name(operation) +
                          " operation named a root element of no gauge whose header routine is "
                          "running");
        return;
    }
    driving_->apply(operation, argument, tokens_);
}

void Panel::on_send_event(uint32_t event_id, uint32_t value) {
    const SentEvent event{.id = event_id, .value = value};
    events_.add(event);
    // Outside any module call source_ is `update`, so events the panel sends itself, for a
    // rectangle or from send_event, are not counted as misplaced.
    if (source_ != EventSource::update && source_ != EventSource::mouse &&
        source_ != EventSource::service) {
        // Only the first few are kept, but the count below goes on.
        if (misplaced_.size() < misplaced_events_kept) {
            misplaced_.push_back({.event = event,
                                  .source = source_,
                                  .gauge = driving_ != nullptr ? driving_->name() : ""});
        }
        ++misplaced_count_;
    }
    // Without a simulation nothing would empty this queue.
    if (simulation_ != nullptr) {
        unsimulated_.push_back(event);
    }
}

// Records where the module was when it asked for the token. A click or service call has left its
// gauge and rectangle in calling_; inside a header routine driving_ gives the gauge instead, and
// the element and axis if an element callback is running. The set keeps equal lookups once.
void Panel::on_lookup(uint32_t token) {
    if (lookups_ == nullptr) {
        return;
    }
    TokenLookup lookup = calling_.value_or(TokenLookup{});
    lookup.source = source_;
    if (driving_ != nullptr) {
        // The driven gauge is in gauges_ even during its own query routine, because add_gauge
        // stores it before driving it.
        lookup.gauge = static_cast<std::size_t>(
            std::ranges::find(gauges_, driving_, &std::unique_ptr<GaugeInstance>::get) -
            gauges_.begin());
        if (const std::optional<ElementCallbackSite>& site = driving_->running_callback()) {
            lookup.element = site->element;
            lookup.axis = site->axis;
        }
    }
    lookup.token = token;
    lookups_->insert(lookup);
}

// Runs one routine with `gauge` as the target of its list operations. The argument reaches only
// install and generate; the other routines take none.
void Panel::drive(GaugeInstance& gauge, ListOperation operation, uint32_t argument) {
    ModuleCall call(*this, routine_source(operation));
    driving_ = &gauge;
    const GaugeHeader& routines = gauge.header();
    switch (operation) {
    case ListOperation::query:
        routines.query();
        break;
    case ListOperation::install:
        routines.install(argument);
        break;
    case ListOperation::initialise:
        routines.initialise();
        break;
    case ListOperation::update:
        routines.update();
        break;
    case ListOperation::generate:
        routines.generate(argument);
        break;
    case ListOperation::draw:
        routines.draw();
        break;
    case ListOperation::kill:
        routines.kill();
        break;
    }
    // Cleared before the fault check, so that a throw leaves no gauge marked as running.
    driving_ = nullptr;
    if (!faults_.empty()) {
        // Only the first fault is reported; the rest are dropped with it, so they cannot be blamed
        // on the next routine.
        std::string fault = std::string("gauge ") + gauge.name() + ": " + faults_.front();
        faults_.clear();
        throw BenchError(fault);
    }
}

std::size_t Panel::add_gauge(std::string_view name, std::size_t text_capacity) {
    GaugeHeader& header = library_.find_gauge(name);
    // Held by pointer, so that references to a gauge stay valid when the vector grows.
    GaugeInstance& gauge = *gauges_.emplace_back(
        std::make_unique<GaugeInstance>(header, library_.bitmaps(), text_capacity));
    drive(gauge, ListOperation::query);
    drive(gauge, ListOperation::install, library_.resource_handle());
    drive(gauge, ListOperation::initialise);
    return gauges_.size() - 1;
}

// For install the caller's phase is replaced by the resource handle.
void Panel::call_routine(std::size_t index, ListOperation routine, uint32_t phase) {
    drive(gauge(index), routine,
          routine == ListOperation::install ? library_.resource_handle() : phase);
}

GaugeInstance& Panel::gauge(std::size_t index) {
    // The cast only takes off the const added by as_const; the bounds check stays in one place,
    // the const overload.
    return const_cast<GaugeInstance&>(std::as_const(*this).gauge(index));
}

const GaugeInstance& Panel::gauge(std::size_t index) const {
    if (index >= gauges_.size()) {
        throw BenchError("no gauge " + std::to_string(index) + " on the panel (it has " +
                         std::to_string(gauges_.size()) + ")");
    }
    return *gauges_[index];
}

void Panel::open() {
    // The watcher is set aside so that the two service calls below are not told as actions of
    // their own.
    std::function<void(const PanelAction&)> watcher = std::exchange(watcher_, nullptr);
    service(3);
    service(5);
    watcher_ = std::move(watcher);
}

void Panel::send_event(const SentEvent& event) {
    tell({.kind = PanelAction::Kind::event, .event = event});
    on_send_event(event.id, event.value);
}

void Panel::service(int32_t service_id, uint32_t extra) {
    tell({.kind = PanelAction::Kind::service, .count = service_id});
    ModuleCall call(*this, EventSource::service);
    for (std::size_t index = 0; index < gauges_.size(); ++index) {
        GaugeHeader& header = gauges_[index]->header();
        // Killed gauges and those without a callback are passed over, but the others keep their
        // index on the panel.
        if (header.callback != nullptr && !gauges_[index]->killed()) {
            // No header routine is being driven here, so this is how on_lookup learns which gauge
            // is asking.
            calling_ = TokenLookup{.gauge = index};
            header.callback(&header, service_id, extra);
            calling_.reset();
        }
    }
}

// The order within an update matters: the simulation steps first, so that the watcher and the
// gauges see its new tokens; host fields are written before any gauge runs; the clock moves last.
// Starting at time T, the gauges of the first update still read T, and the clock shows T + 1/18
// afterwards.
void Panel::update(int count) {
    for (int step = 0; step < count; ++step) {
        step_simulation(update_period);
        if (update_watcher_) {
            update_watcher_(tokens_);
        }
        if (host_fields_ == HostFields::written) {
            HostFieldWriter writer = host_field_writer();
            for (auto& gauge : gauges_) {
                gauge->write_host_fields(writer);
            }
            host_fields_written_ += writer.fields_written();
        }
        for (auto& gauge : gauges_) {
            if (!gauge->killed()) {
                drive(*gauge, ListOperation::update);
            }
        }
        tokens_.set(tokens::simulation_time, clock_.advance(time()));
        ++updates_run_;
    }
}

// Only the low byte of the update count is used: 0xA5 at 0 updates, 0xA4 after one, repeating
// every 256.
HostFieldWriter Panel::host_field_writer() {
    // A pattern that changes from update to update, so that a module keeping
    // what it reads there shows it too.
    return HostFieldWriter(static_cast<unsigned char>(0xA5 ^ (clock_.updates() & 0xFF)));
}

double UpdateClock::advance(double now) {
    // A reading other than the last one given means that someone set the clock, so counting
    // restarts there. Set to 100, it gives 100 + 1/18, then 100 + 2/18, and 101 after 18 updates,
    // each from the origin, so rounding does not add up.
    if (now != written_) {
        origin_ = now;
        updates_ = 0;
    }
    ++updates_;
    written_ = origin_ + static_cast<double>(updates_) / Panel::updates_per_second;
    return written_;
}

void Panel::step_simulation(double seconds) {
    if (simulation_ != nullptr) {
        simulation_->step(unsimulated_, seconds, tokens_);
        // Cleared only after the step, which reads the events in place.
        unsimulated_.clear();
    }
}

// Valid points run from 0 to one less than the size: in a gauge 100 wide, x = 99 passes and x =
// 100 throws. An unknown index throws in gauge(), so callers may index gauges_ directly
// afterwards.
void Panel::check_point(std::size_t index, Point point) const {
    const GaugeInstance& instance = gauge(index);
    Size size = instance.size();
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height) {
        throw BenchError("point " + std::to_string(point.x) + "," + std::to_string(point.y) +
                         " lies outside gauge " + std::to_string(index) + " (" + instance.name() +
                         ", " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                         ")");
    }
}

// A rectangle's own key event takes precedence: its callback runs only when event_id is 0. With
// neither, nothing happens. The callback gets the point of the original press on every repeat.
void Panel::act(const Pressed& pressed) {
    const MouseRect& rect = *pressed.rect;
    if (rect.event_id != 0) {
        on_send_event(rect.event_id, rectangle_event_value);
    } else if (rect.callback != nullptr) {
        ModuleCall call(*this, EventSource::mouse);
        calling_ = TokenLookup{.gauge = pressed.gauge, .rect = pressed.index};
        rect.callback(pressed.point, rect.click_flags);
        calling_.reset();
    }
}

std::optional<std::size_t> Panel::press(std::size_t gauge, Point point, Pointer pointer) {
    // Checked before anything is told or released, so a refused press leaves the pointer's earlier
    // one held.
    check_point(gauge, point);
    tell({.kind = PanelAction::Kind::press, .gauge = gauge, .point = point, .pointer = pointer});
    forget_press(pointer);
    const MouseWalk list = walk_mouse_list(gauges_[gauge]->header().mouse_rects);
    const std::optional<std::size_t> rect = child_at(list.entries, point);
    if (!rect) {
        return std::nullopt;
    }
    // Stored even if the rectangle does not repeat; repeat checks the flag later. The present
    // update count is the start from which repeat_due measures the hold.
    pressed_.push_back({.pointer = pointer,
                        .gauge = gauge,
                        .point = point,
                        .rect = &list.entries[*rect],
                        .index = *rect,
                        .pressed_at = updates_run_});
    act(pressed_.back());
    return rect;
}

// The result points into pressed_, so it holds only until a press is added or removed.
Panel::Pressed* Panel::pressed_by(Pointer pointer) {
    const auto found = std::ranges::find(pressed_, pointer, &Pressed::pointer);
    return found != pressed_.end() ? &*found : nullptr;
}

void Panel::forget_press(Pointer pointer) {
    std::erase_if(pressed_,
                  [pointer](const Pressed& pressed) { return pressed.pointer == pointer; });
}

void Panel::repeat(const Pressed& pressed, uint64_t times) {
    if ((pressed.rect->click_flags & click::repeat) == 0) {
        return;
    }
    for (uint64_t tick = 0; tick < times; ++tick) {
        act(pressed);
        // A long hold hands its events over as it goes, between two calls into
        // the module, so that they never pile up.
        if (unsimulated_.size() >= event_log_length) {
            // Zero seconds hands over the events without moving the simulated world on. Without a
            // simulation the queue stays empty and this is never reached.
            step_simulation(0);
        }
    }
}

void Panel::hold(int ticks, Pointer pointer) {
    tell({.kind = PanelAction::Kind::hold, .count = ticks, .pointer = pointer});
    if (const Pressed* pressed = pressed_by(pointer)) {
        // A negative count becomes 0 here; cast directly it would turn into a huge unsigned
        // number.
        repeat(*pressed, static_cast<uint64_t>(std::max(ticks, 0)));
    }
}

void Panel::repeat_due(Pointer pointer) {
    Pressed* pressed = pressed_by(pointer);
    if (pressed == nullptr) {
        return;
    }
    // The 1 counts the update about to run. Pressed at 10 with 14 updates run, the hold is 5
    // updates long, or 5/18 s.
    const uint64_t held_updates = updates_run_ + 1 - pressed->pressed_at;
    const uint64_t due =
        repeat_timing_.due_after(static_cast<double>(held_updates) * update_period);
    // `due` is the total since the press, so what was already acted is taken off: 5 due less 3
    // done gives 2. The min keeps this at 0 instead of wrapping if a changed timing makes the
    // total smaller, such as 3 due after 5 done.
    const uint64_t times = due - std::min(due, pressed->timed_repeats);
    pressed->timed_repeats = due;
    if (times == 0) {
        return;
    }
    // Told as the hold ticks it comes to, which is how a replay makes it.
    tell({.kind = PanelAction::Kind::hold,
          .count = static_cast<int64_t>(times),
          .pointer = pointer});
    repeat(*pressed, times);
}

// Nothing is sent to the module; the press is only forgotten, so later holds find none.
void Panel::release(Pointer pointer) {
    tell({.kind = PanelAction::Kind::release, .pointer = pointer});
    forget_press(pointer);
}

// The press acts once; released at once, it leaves nothing to repeat.
void Panel::click(std::size_t gauge, Point point, Pointer pointer) {
    press(gauge, point, pointer);
    release(pointer);
}

std::vector<Panel::HeldPress> Panel::presses() const {
    std::vector<HeldPress> held;
    for (const Pressed& pressed : pressed_) {
        held.push_back({.pointer = pressed.pointer, .gauge = pressed.gauge, .rect = pressed.index});
    }
    return held;
}

MouseInfo Panel::mouse_at(std::size_t index, Point point) const {
    check_point(index, point);
    // The last parent before the child that holds the point gives the
    // tooltip (a parent's empty box is the whole gauge), unless the child
    // carries its own.
    MouseInfo info;
    for (const MouseRect& rect : walk_mouse_list(gauges_[index]->header().mouse_rects).entries) {
        const bool holds = box_of(rect).holds(point);
        // A later matching parent replaces an earlier one's tooltip, even with 0.
        if (rect.entry == MouseEntry::parent && (covers_whole_gauge(rect) || holds)) {
            info.tooltip_id = rect.tooltip_id;
        } else if (rect.entry == MouseEntry::child && holds) {
            info.cursor = rect.cursor;
            if (rect.tooltip_id != 0) {
                info.tooltip_id = rect.tooltip_id;
            }
            // The first child that holds the point settles the answer, so parents after it have no
            // say. With a parent tooltip of 7, a child's 0 leaves 7 and a child's 9 gives 9.
            return info;
        }
    }
    // No child holds the point: the cursor stays none, but the last matching parent's tooltip
    // still applies.
    return info;
}

} // namespace kav::bench
