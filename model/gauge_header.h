// The records the host reads first: the module record, the import table and one
// header per gauge.
#pragma once

#include "model/abi.h"
#include "model/element.h"
#include "model/host_services.h"

#include <cstdint>

namespace kav {

// Header routines: each passes its gauge's root element to the element-list
// operation of the same name; install and generate pass their argument on.
using HeaderRoutine = void(KAV_CALLBACK*)();
using HeaderRoutineWithArgument = void(KAV_CALLBACK*)(uint32_t argument);

inline constexpr uint32_t gauge_header_version = 800;
inline constexpr int32_t default_gauge_width_mm = 100;
inline constexpr int32_t default_gauge_height_mm = 0; // not given

struct GaugeHeader {
    uint32_t version{}; // gauge_header_version
    KAV_PADDING_ON_64_BIT(padding)
    const char* name{};         // as a panel configuration names the gauge
    Element* const* elements{}; // null-terminated: exactly the background root
    HeaderRoutine query{};
    HeaderRoutineWithArgument install{}; // the resource handle the host passes
    HeaderRoutine initialise{};
    HeaderRoutine update{};
    HeaderRoutineWithArgument generate{}; // the phase the host passes
    HeaderRoutine draw{};
    HeaderRoutine kill{};
    uint32_t reserved{};
    int32_t default_width_mm{};
    int32_t default_height_mm{};
    uint32_t host_flags{};   // host
    void* host_working[2]{}; // host
    MouseRect* mouse_rects{};
    GaugeCallback callback{}; // nullptr on most gauges
    uint32_t user_data{};     // 0
    uint32_t host_state{};    // host
    void* host_fields[2]{};   // host
};

using ModuleRoutine = void(KAV_CALLBACK*)();

inline constexpr uint32_t module_id = 0x13;
inline constexpr uint32_t module_version = 0x900;

// The module record. The gauge table is the record's last field: the module's
// headers in table order, then a null reference, as many as the module has.
struct ModuleLinkage {
    uint32_t module_id{}; // module_id
    KAV_PADDING_ON_64_BIT(padding)
    ModuleRoutine module_init{};
    ModuleRoutine module_deinit{};
    uint32_t flags{};    // 0
    uint32_t priority{}; // 0
    uint32_t version{};  // module_version
    KAV_PADDING_ON_64_BIT(table_padding)
    GaugeHeader* gauge_table[]; // null-terminated
};

// One entry of the import table; the list ends with id 0.
struct ImportEntry {
    uint32_t id{};
    KAV_PADDING_ON_64_BIT(padding)
    const HostServices* services{}; // stored by the host before any module call
};

inline constexpr uint32_t panel_services_id = 0x0F;

} // namespace kav
