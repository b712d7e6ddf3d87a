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

// Constants.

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

// State.

// 0 UP, 1 TAKE OFF, 2 LAND, 3 FULL.
int32_t flap_lever_position = lever_up;

ModuleVar flap_handle = {.token = 328};

// Callbacks.

// Sends the flap event and shows the lever at its position until the
// simulator's handle falls in a band.
template <uint32_t event_id, int32_t position> void select_flaps() {
    send_event(event_id, 0);
    flap_lever_position = position;
}

constexpr MouseCallback flap_click_up = on_click<select_flaps<flaps_up_event, lever_up>>;
constexpr MouseCallback flap_click_takeoff =
    on_click<select_flaps<flaps_takeoff_event, lever_takeoff>>;
constexpr MouseCallback flap_click_land = on_click<select_flaps<flaps_land_event, lever_land>>;
constexpr MouseCallback flap_click_full = on_click<select_flaps<flaps_full_event, lever_full>>;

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

// Elements, leaf first.
IconElement lever =
    icon_element(flap_selector_header, nullptr, flap_lever_bitmap, {0, 0}, 0, 4, flap_lever_icon);
StaticElement background =
    background_element(flap_selector_header, element_list<lever>, flap_selector_background_bitmap);

// Mouse list.
constexpr uint32_t flap_selector_tooltip = 0xAB7D;

constexpr MouseRect flap_selector_controls[] = {
    mouse_callback(3, 19, 94, 33, cursor::hand, click::left_single, flap_click_up),
    mouse_callback(3, 94, 94, 33, cursor::hand, click::left_single, flap_click_takeoff),
    mouse_callback(3, 187, 94, 33, cursor::hand, click::left_single, flap_click_land),
    mouse_callback(3, 300, 94, 33, cursor::hand, click::left_single, flap_click_full),
};
auto flap_selector_mouse = controls_mouse(flap_selector_tooltip, flap_selector_controls, {44, 94});

} // namespace

GaugeHeader flap_selector_header = gauge_header<flap_selector_header>(
    "KAVFLAPSELECTOR", element_list<background>, flap_selector_mouse.data());

} // namespace kav
