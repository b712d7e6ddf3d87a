// What every gauge unit is declared with: the host's services as the import
// table holds them, the header routines, text output and mouse list rows.
#pragma once

#include "model/element.h"
#include "model/gauge_header.h"
#include "model/host_services.h"
#include "model/module_exports.h"
#include "model/numeric.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace kav {

// The services the host stored in the import table before calling the module.
inline const HostServices* host() {
    return ImportTable[0].services;
}

inline void send_event(uint32_t event_id, uint32_t value) {
    host()->send_event(event_id, value);
}

// Fills `variable` from the simulator; the caller reads it at once.
inline void lookup_variable(ModuleVar& variable) {
    host()->lookup_variable(&variable);
}

// The kind record that begins with `element`.
template <class Kind> Kind& element_as(Element* element) {
    return *reinterpret_cast<Kind*>(element);
}

// A needle's, slider's, ... variable as the host filled it.
inline double number(const ModuleVar& variable) {
    return variable.current.number;
}
inline uint32_t integer(const ModuleVar& variable) {
    return variable.current.integer;
}

// Writes a string element's whole text, bounded by the buffer the host gave.
[[gnu::format(printf, 2, 3)]] inline void write_text(StringElement& string, const char* format,
                                                     ...) {
    if (string.text == nullptr || string.text_capacity == 0) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(string.text, string.text_capacity, format, arguments);
    va_end(arguments);
}

// Blanks a string element's window.
inline void clear_text(StringElement& string) {
    if (string.text != nullptr && string.text_capacity > 0) {
        string.text[0] = '\0';
    }
}

// The seven header routines of one gauge: each hands the gauge's root element
// to the element-list operation of the same name.
template <GaugeHeader& gauge> void KAV_CALLBACK query_routine() {
    host()->element_list_query(gauge.elements[0]);
}
template <GaugeHeader& gauge> void KAV_CALLBACK install_routine(uint32_t resource_handle) {
    host()->element_list_install(gauge.elements[0], resource_handle);
}
template <GaugeHeader& gauge> void KAV_CALLBACK initialise_routine() {
    host()->element_list_initialise(gauge.elements[0]);
}
template <GaugeHeader& gauge> void KAV_CALLBACK update_routine() {
    host()->element_list_update(gauge.elements[0]);
}
template <GaugeHeader& gauge> void KAV_CALLBACK generate_routine(uint32_t phase) {
    host()->element_list_generate(gauge.elements[0], phase);
}
template <GaugeHeader& gauge> void KAV_CALLBACK draw_routine() {
    host()->element_list_draw(gauge.elements[0]);
}
template <GaugeHeader& gauge> void KAV_CALLBACK kill_routine() {
    host()->element_list_kill(gauge.elements[0]);
}

// A gauge header with the values every gauge of this module declares.
template <GaugeHeader& gauge>
constexpr GaugeHeader gauge_header(const char* name, Element* const* elements,
                                   const MouseRect* mouse_rects, GaugeCallback callback = nullptr) {
    return {
        .version = gauge_header_version,
        .name = name,
        .elements = elements,
        .query = query_routine<gauge>,
        .install = install_routine<gauge>,
        .initialise = initialise_routine<gauge>,
        .update = update_routine<gauge>,
        .generate = generate_routine<gauge>,
        .draw = draw_routine<gauge>,
        .kill = kill_routine<gauge>,
        .reserved = 0,
        .default_width_mm = default_gauge_width_mm,
        .default_height_mm = default_gauge_height_mm,
        .mouse_rects = mouse_rects,
        .callback = callback,
        .user_data = 0,
    };
}

// A static element at 0,0 drawn opaque: every gauge's background, and the
// HSI's second picture.
constexpr StaticElement background_element(int32_t bitmap_id, GaugeHeader& gauge,
                                           Element* const* children,
                                           const FailureRecord* failures = nullptr) {
    return {.element = {.kind = ElementKind::static_image,
                        .bitmap_id = bitmap_id,
                        .gauge = &gauge,
                        .children = children,
                        .failures = failures,
                        .image_flags = image_flags::background}};
}

// Mouse list rows. A parent's box of 0,0,0,0 is the whole gauge.
constexpr MouseRect mouse_parent(uint32_t tooltip_id, int32_t x = 0, int32_t y = 0,
                                 int32_t width = 0, int32_t height = 0) {
    return {.entry = MouseEntry::parent,
            .x = x,
            .y = y,
            .width = width,
            .height = height,
            .cursor = cursor::none,
            .tooltip_id = tooltip_id};
}

constexpr MouseRect mouse_end_parent() {
    return {.entry = MouseEntry::end_parent, .cursor = cursor::none};
}

constexpr MouseRect mouse_end_list() {
    return {.entry = MouseEntry::end_of_list, .cursor = cursor::none};
}

// The whole list of a gauge with no control: its tooltip over the gauge and
// over the corner box.
constexpr std::array<MouseRect, 5> no_control_mouse(uint32_t tooltip_id) {
    return {mouse_parent(tooltip_id), mouse_parent(tooltip_id, 0, 0, 38, 18), mouse_end_parent(),
            mouse_end_parent(), mouse_end_list()};
}

// A child whose key event the host sends itself.
constexpr MouseRect mouse_event(int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t cursor_id, uint32_t click_flags, uint32_t event_id,
                                uint32_t tooltip_id = 0) {
    return {.entry = MouseEntry::child,
            .x = x,
            .y = y,
            .width = width,
            .height = height,
            .cursor = cursor_id,
            .tooltip_id = tooltip_id,
            .click_flags = click_flags,
            .event_id = event_id};
}

// A child that runs a mouse callback.
constexpr MouseRect mouse_callback(int32_t x, int32_t y, int32_t width, int32_t height,
                                   int32_t cursor_id, uint32_t click_flags, MouseCallback callback,
                                   uint32_t tooltip_id = 0) {
    return {.entry = MouseEntry::child,
            .x = x,
            .y = y,
            .width = width,
            .height = height,
            .cursor = cursor_id,
            .tooltip_id = tooltip_id,
            .click_flags = click_flags,
            .callback = callback};
}

} // namespace kav
