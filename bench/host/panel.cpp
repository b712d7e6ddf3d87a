#include "bench/host/panel.h"

#include "bench/host/error.h"

namespace kav::bench {
namespace {

bool contains(const MouseRect& rect, Point point) {
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
           point.y < rect.y + rect.height;
}

// The first child rectangle in list order that holds the point.
const MouseRect* child_at(const MouseRect* list, Point point) {
    for (const MouseRect* rect = list; rect != nullptr && rect->entry != MouseEntry::end_of_list;
         ++rect) {
        if (rect->entry == MouseEntry::child && contains(*rect, point)) {
            return rect;
        }
    }
    return nullptr;
}

} // namespace

Panel::Panel(ModuleLibrary& library, Simulation* simulation)
    : library_(library),
      simulation_(simulation), services_{
                                   .host_data = this,
                                   .element_list_query =
                                       [](const HostServices* services, Element* root) {
                                           on_list_operation(services, root, ListOperation::query);
                                       },
                                   .element_list_install =
                                       [](const HostServices* services, Element* root, uint32_t) {
                                           on_list_operation(services, root,
                                                             ListOperation::install);
                                       },
                                   .element_list_initialise =
                                       [](const HostServices* services, Element* root) {
                                           on_list_operation(services, root,
                                                             ListOperation::initialise);
                                       },
                                   .element_list_update =
                                       [](const HostServices* services, Element* root) {
                                           on_list_operation(services, root, ListOperation::update);
                                       },
                                   .element_list_generate =
                                       [](const HostServices* services, Element* root, uint32_t) {
                                           on_list_operation(services, root,
                                                             ListOperation::generate);
                                       },
                                   .element_list_draw =
                                       [](const HostServices* services, Element* root) {
                                           on_list_operation(services, root, ListOperation::draw);
                                       },
                                   .element_list_kill =
                                       [](const HostServices* services, Element* root) {
                                           on_list_operation(services, root, ListOperation::kill);
                                       },
                                   .send_event = on_send_event,
                                   .lookup_variable = on_lookup_variable,
                               } {
    ImportEntry& entry = library_.services_entry();
    if (entry.services != nullptr) {
        throw BenchError("module " + library_.path().string() + " is already driven by a panel");
    }
    entry.services = &services_;
    library_.linkage().module_init();
}

Panel::~Panel() {
    for (auto& gauge : gauges_) {
        driving_ = gauge.get();
        gauge->header().routines.kill();
    }
    driving_ = nullptr;
    library_.linkage().module_deinit();
    library_.services_entry().services = nullptr;
}

Panel& Panel::of(const HostServices* services) {
    return *static_cast<Panel*>(services->host_data);
}

void Panel::on_list_operation(const HostServices* services, Element* root,
                              ListOperation operation) {
    Panel& panel = of(services);
    if (panel.driving_ == nullptr || panel.driving_->source_root() != root) {
        panel.faults_.push_back("an element-list operation named a root element of no gauge "
                                "whose header routine is running");
        return;
    }
    panel.driving_->apply(operation, panel.tokens_);
}

void Panel::on_send_event(const HostServices* services, uint32_t event_id, uint32_t value) {
    Panel& panel = of(services);
    SentEvent event{.id = event_id, .value = value};
    panel.events_.push_back(event);
}

void Panel::on_lookup_variable(const HostServices* services, ModuleVar* variable) {
    of(services).tokens_.fill(*variable);
}

template <class Routine> void Panel::drive(GaugeInstance& gauge, Routine routine) {
    driving_ = &gauge;
    routine(gauge.header().routines);
    driving_ = nullptr;
    if (!faults_.empty()) {
        std::string fault = std::string("gauge ") + gauge.name() + ": " + faults_.front();
        faults_.clear();
        throw BenchError(fault);
    }
}

std::size_t Panel::add_gauge(std::string_view name) {
    GaugeHeader& header = library_.find_gauge(name);
    GaugeInstance& gauge =
        *gauges_.emplace_back(std::make_unique<GaugeInstance>(header, library_.bitmaps()));
    drive(gauge, [](const HeaderRoutines& routines) {
        routines.query();
        routines.install(resource_handle);
        routines.initialise();
    });
    return gauges_.size() - 1;
}

void Panel::call_routine(std::size_t index, ListOperation routine) {
    drive(gauge(index), [routine](const HeaderRoutines& routines) {
        switch (routine) {
        case ListOperation::query:
            return routines.query();
        case ListOperation::install:
            return routines.install(resource_handle);
        case ListOperation::initialise:
            return routines.initialise();
        case ListOperation::update:
            return routines.update();
        case ListOperation::generate:
            return routines.generate(0);
        case ListOperation::draw:
            return routines.draw();
        case ListOperation::kill:
            return routines.kill();
        }
    });
}

GaugeInstance& Panel::gauge(std::size_t index) {
    if (index >= gauges_.size()) {
        throw BenchError("no gauge " + std::to_string(index) + " on the panel (it has " +
                         std::to_string(gauges_.size()) + ")");
    }
    return *gauges_[index];
}

void Panel::open() {
    service(3);
    service(5);
}

void Panel::service(int32_t service_id, uint32_t extra) {
    for (auto& gauge : gauges_) {
        GaugeHeader& header = gauge->header();
        if (header.callback != nullptr && !gauge->killed()) {
            header.callback(&header, service_id, extra);
        }
    }
}

void Panel::update(int count) {
    for (int step = 0; step < count; ++step) {
        if (simulation_ != nullptr) {
            simulation_->step(std::span(events_).subspan(simulated_events_), update_period,
                              tokens_);
            simulated_events_ = events_.size();
        }
        for (auto& gauge : gauges_) {
            if (!gauge->killed()) {
                drive(*gauge, [](const HeaderRoutines& routines) { routines.update(); });
            }
        }
        tokens_.set(tokens::simulation_time, time() + update_period);
    }
}

void Panel::clear_events() {
    events_.clear();
    simulated_events_ = 0;
}

void Panel::check_point(std::size_t index, Point point) const {
    if (index >= gauges_.size()) {
        throw BenchError("no gauge " + std::to_string(index) + " on the panel (it has " +
                         std::to_string(gauges_.size()) + ")");
    }
    Size size = gauges_[index]->size();
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height) {
        throw BenchError("point " + std::to_string(point.x) + "," + std::to_string(point.y) +
                         " lies outside gauge " + std::to_string(index) + " (" +
                         gauges_[index]->name() + ", " + std::to_string(size.width) + " x " +
                         std::to_string(size.height) + ")");
    }
}

void Panel::act(const Pressed& pressed) {
    const MouseRect& rect = *pressed.rect;
    if (rect.event_id != 0) {
        on_send_event(&services_, rect.event_id, rectangle_event_value);
    } else if (rect.callback != nullptr) {
        rect.callback(pressed.point, rect.click_flags);
    }
}

void Panel::press(std::size_t gauge, Point point) {
    check_point(gauge, point);
    pressed_.reset();
    const MouseRect* rect = child_at(gauges_[gauge]->header().mouse_rects, point);
    if (rect == nullptr) {
        return;
    }
    pressed_ = Pressed{.gauge = gauge, .point = point, .rect = rect};
    act(*pressed_);
}

void Panel::hold(int ticks) {
    if (!pressed_ || (pressed_->rect->click_flags & click::repeat) == 0) {
        return;
    }
    for (int tick = 0; tick < ticks; ++tick) {
        act(*pressed_);
    }
}

void Panel::release() {
    pressed_.reset();
}

void Panel::click(std::size_t gauge, Point point) {
    press(gauge, point);
    release();
}

MouseInfo Panel::mouse_at(std::size_t index, Point point) const {
    check_point(index, point);
    // The last parent before the child that holds the point gives the
    // tooltip (a parent's empty box is the whole gauge), unless the child
    // carries its own.
    MouseInfo info;
    for (const MouseRect* rect = gauges_[index]->header().mouse_rects;
         rect != nullptr && rect->entry != MouseEntry::end_of_list; ++rect) {
        bool whole_gauge = rect->width == 0 && rect->height == 0;
        if (rect->entry == MouseEntry::parent && (whole_gauge || contains(*rect, point))) {
            info.tooltip_id = rect->tooltip_id;
        } else if (rect->entry == MouseEntry::child && contains(*rect, point)) {
            info.cursor = rect->cursor;
            if (rect->tooltip_id != 0) {
                info.tooltip_id = rect->tooltip_id;
            }
            return info;
        }
    }
    return info;
}

} // namespace kav::bench
