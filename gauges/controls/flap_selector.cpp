// The flap lever: four click areas along the gate send the simulator's flap
// events, and the lever image follows the simulator's flap handle wherever it
// falls in one of four bands, keeping its last position in between.
#include "module/gauge_table.h"
#include "module/gauge_unit.h"

namespace kav {
namespace {

// Bitmaps, all 8 bits per pixel.
constexpr int32_t flap_selector_background_bitmap = 8548; // 102 x 352, the empty gate
constexpr int32_t flap_lever_bitmap = 8544; // 102 x 352 each: UP, TAKE OFF, LAND, FULL

// Key events, value 0.
constexpr uint32_t flaps_up_event = 0x1003B;
constexpr uint32_t flaps_takeoff_event = 0x1003D;
constexpr uint32_t flaps_land_event = 0x1003F;
constexpr uint32_t flaps_full_event = 0x10043;

// Lever positions.
constexpr int32_t lever_up = 0;
constexpr int32_t lever_takeoff = 1;
constexpr int32_t lever_land = 2;
constexpr int32_t lever_full = 3;

// Handle bands of token 328 (0 fully up to 16384 fully down), bounds inclusive.
constexpr double handle_up = 0.0;
constexpr double takeoff_lowest = 100.0;
constexpr double takeoff_highest = 8000.0;
constexpr double land_lowest = 8040.0;
constexpr double land_highest = 15090.0;
constexpr double handle_full = 16384.0;

// 0 UP, 1 TAKE OFF, 2 LAND, 3 FULL.
int32_t flap_lever_position = lever_up;

ModuleVar flap_handle = {.token = 328};

void select_flaps(uint32_t event_id, int32_t position) {
    send_event(event_id, 0);
    flap_lever_position = position;
}

// Sends flaps UP; returns 1 (handled), as every click here.
int32_t KAV_CALLBACK flap_click_up(Point, uint32_t) {
    select_flaps(flaps_up_event, lever_up);
    return 1;
}

// Sends flaps TAKE OFF; returns 1.
int32_t KAV_CALLBACK flap_click_takeoff(Point, uint32_t) {
    select_flaps(flaps_takeoff_event, lever_takeoff);
    return 1;
}

// Sends flaps LAND; returns 1.
int32_t KAV_CALLBACK flap_click_land(Point, uint32_t) {
    select_flaps(flaps_land_event, lever_land);
    return 1;
}

// Sends flaps FULL; returns 1.
int32_t KAV_CALLBACK flap_click_full(Point, uint32_t) {
    select_flaps(flaps_full_event, lever_full);
    return 1;
}

// Lever image 0 UP to 3 FULL, from the simulator's handle when it lies in a band.
double KAV_CALLBACK flap_lever_icon(Element*) {
    lookup_variable(flap_handle);
    const double handle = number(flap_handle);
    if (handle == handle_up) {
        flap_lever_position = lever_up;
    } else if (takeoff_lowest <= handle && handle <= takeoff_highest) {
        flap_lever_position = lever_takeoff;
    } else if (land_lowest <= handle && handle <= land_highest) {
        flap_lever_position = lever_land;
    } else if (handle == handle_full) {
        flap_lever_position = lever_full;
    }
    return flap_lever_position;
}

IconElement lever_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = flap_lever_bitmap,
                .gauge = &flap_selector_header,
                .image_flags = image_flags::transparent},
    .icon_count = 4,
    .callback = flap_lever_icon,
};
Element* const background_children[] = {&lever_element.element, nullptr};

StaticElement background =
    background_element(flap_selector_background_bitmap, flap_selector_header, background_children);
Element* const flap_selector_elements[] = {&background.element, nullptr};

constexpr uint32_t flap_selector_tooltip = 0xAB7D;

constexpr MouseRect flap_selector_mouse[] = {
    mouse_parent(flap_selector_tooltip),
    mouse_parent(flap_selector_tooltip, 0, 0, 44, 94),
    mouse_end_parent(),
    mouse_callback(3, 19, 94, 33, cursor::hand, click::left_single, flap_click_up),
    mouse_callback(3, 94, 94, 33, cursor::hand, click::left_single, flap_click_takeoff),
    mouse_callback(3, 187, 94, 33, cursor::hand, click::left_single, flap_click_land),
    mouse_callback(3, 300, 94, 33, cursor::hand, click::left_single, flap_click_full),
    mouse_end_parent(),
    mouse_end_list(),
};

} // namespace

GaugeHeader flap_selector_header = gauge_header<flap_selector_header>(
    "KAVFLAPSELECTOR", flap_selector_elements, flap_selector_mouse);

} // namespace kav
