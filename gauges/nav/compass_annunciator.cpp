// Slaving control box of the slaved compass: the slaving meter's needle bar, the
// FREE / SLV switch and the spring-loaded CW / CCW slew switch. Everything it
// shows is its own state, moved by its own clicks.
#include "module/gauge_table.h"
#include "module/gauge_unit.h"

namespace kav {
namespace {

// Bitmaps, 8 bits per pixel.
constexpr int32_t compass_background_bitmap = 4643; // 197 x 107: meter window, legends
constexpr int32_t compass_switch_bitmap = 4640;     // 4640-4642, 32 x 58: lever up, centre, down
constexpr int32_t compass_meter_bitmap = 4644;      // 35 x 6: meter needle bar

// Constants.
constexpr uint32_t compass_lever_up = 0;
constexpr uint32_t compass_lever_centre = 1;
constexpr uint32_t compass_lever_down = 2;
constexpr uint32_t compass_free = compass_lever_up;
constexpr uint32_t compass_slaved = compass_lever_down;
constexpr uint32_t compass_slew_top = 0;     // the + end of the meter
constexpr uint32_t compass_slew_bottom = 41; // the - end of the meter
constexpr uint32_t compass_slew_hold_updates = 18;
constexpr uint32_t compass_unused_token = 15; // declared on the switches, never read

// State.
uint32_t compass_mode_switch = compass_slaved;
uint32_t compass_slew = 20;          // pixels down from the + end
uint32_t compass_slew_previous = 20; // the slew when the lever last caught up
uint32_t compass_slew_hold = 0;      // updates the lever stays deflected

// Callbacks.

// Switch image 0 (FREE) or 2 (SLV).
constexpr ElementCallback compass_mode_switch_icon = state_value<compass_mode_switch>;

// Pixels down: the slew, 0 to 41.
constexpr ElementCallback compass_meter_y = state_value<compass_slew>;

// While the bar moves the lever stays deflected: the reference catches up and
// a new hold starts only once the last hold has run down to 1.
void compass_follow_slew() {
    if (compass_slew_hold > 1) {
        --compass_slew_hold;
    } else {
        compass_slew_previous = compass_slew;
        compass_slew_hold += compass_slew_hold_updates;
    }
}

// Switch image: 0 (CW) while the bar moves up, 2 (CCW) while it moves down,
// 1 (centred) once it has stopped.
double KAV_CALLBACK compass_slew_switch_icon(Element*) {
    if (compass_slew < compass_slew_previous) {
        compass_follow_slew();
        return compass_lever_up;
    }
    if (compass_slew > compass_slew_previous) {
        compass_follow_slew();
        return compass_lever_down;
    }
    if (compass_slew_hold > 0) {
        --compass_slew_hold;
    }
    return compass_lever_centre;
}

// The mode switch to FREE or SLV.
template <uint32_t position> void set_mode_switch() {
    compass_mode_switch = position;
}

// The bar up one pixel, not past the + end.
void slew_clockwise() {
    if (compass_slew > compass_slew_top) {
        --compass_slew;
    }
}

// The bar down one pixel, not past the - end.
void slew_counter_clockwise() {
    if (compass_slew < compass_slew_bottom) {
        ++compass_slew;
    }
}

// The lever's centre position changes nothing.
void leave_slew() {}

constexpr MouseCallback compass_click_free = on_click<set_mode_switch<compass_free>>;
constexpr MouseCallback compass_click_slv = on_click<set_mode_switch<compass_slaved>>;
constexpr MouseCallback compass_click_cw = on_click<slew_clockwise>;
constexpr MouseCallback compass_click_ccw = on_click<slew_counter_clockwise>;
constexpr MouseCallback compass_click_centre = on_click<leave_slew>;

// Elements, leaf first. The two switches show the same three lever
// images.
SliderElement compass_meter =
    slider_element(compass_annunciator_header, nullptr, compass_meter_bitmap, {43, 29}, {0, 0.0},
                   {0, 1.0, compass_meter_y});
IconElement compass_slew_switch =
    icon_element(compass_annunciator_header, element_list<compass_meter>, compass_switch_bitmap,
                 {123, 23}, compass_unused_token, 3, compass_slew_switch_icon);
IconElement compass_mode_switch_lever = icon_element(
    compass_annunciator_header, element_list<compass_slew_switch>, compass_switch_bitmap, {85, 23},
    compass_unused_token, 3, compass_mode_switch_icon);
StaticElement compass_background = background_element(
    compass_annunciator_header, element_list<compass_mode_switch_lever>, compass_background_bitmap);

// Mouse list: the switch positions, every one repeating while held.
constexpr uint32_t compass_tooltip = 0xAB0C;
MouseRect compass_mouse[] = {
    mouse_parent(compass_tooltip),
    mouse_callback(84, 6, 37, 22, cursor::hand, click::left_repeat, compass_click_free),
    mouse_callback(84, 74, 37, 22, cursor::hand, click::left_repeat, compass_click_slv),
    mouse_callback(121, 6, 37, 22, cursor::hand, click::left_repeat, compass_click_cw),
    mouse_callback(121, 74, 37, 22, cursor::hand, click::left_repeat, compass_click_ccw),
    mouse_callback(121, 39, 37, 22, cursor::hand, click::left_repeat, compass_click_centre),
    mouse_end_parent(),
    mouse_end_list(),
};

} // namespace

GaugeHeader compass_annunciator_header = gauge_header<compass_annunciator_header>(
    "KAVCOMPANNUNC", element_list<compass_background>, compass_mouse);

} // namespace kav
