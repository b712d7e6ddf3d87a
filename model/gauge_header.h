// The records the host reads first: the module record, the import table and one
// header per gauge.
#pragma once

#include "model/element.h"
#include "model/host_services.h"

#include <cstdint>

namespace kav {

// Header routines: each passes its gauge's root element to the element-list
// operation of the same name. Install and generate pass their argument on.
struct HeaderRoutines {
    void (*query)();
    void (*install)(uint32_t resource_handle);
    void (*initialise)();
    void (*update)();
    void (*generate)(uint32_t phase);
    void (*draw)();
    void (*kill)();
};

inline constexpr uint32_t gauge_header_version = 800;
inline constexpr int32_t default_gauge_width_mm = 100;
inline constexpr int32_t default_gauge_height_mm = 0; // not given

struct GaugeHeader {
    uint32_t version{};         // gauge_header_version
    const char* name{};         // as a panel configuration names the gauge
    Element* const* elements{}; // null-terminated: exactly the background root
    HeaderRoutines routines{};
    uint32_t reserved{};
    int32_t default_width_mm{};
    int32_t default_height_mm{};
    void* host_working[2]{}; // host
    const MouseRect* mouse_rects{};
    GaugeCallback callback{}; // nullptr on most gauges
    uint32_t user_data{};     // 0
    void* host_fields[2]{};   // host
};

// The module record. `gauges` is null-terminated, in the module's table order.
struct ModuleLinkage {
    uint32_t module_id{};
    void (*module_init)(){};
    void (*module_deinit)(){};
    uint32_t flags{};
    uint32_t priority{};
    uint32_t version{};
    GaugeHeader* const* gauges{};
};

// One entry of the import table; the list ends with id 0.
struct ImportEntry {
    uint32_t id{};
    const HostServices* services{}; // stored by the host before any module call
};

inline constexpr uint32_t panel_services_id = 0x0F;

} // namespace kav
