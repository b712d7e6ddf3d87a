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

// Tables.
constexpr uint32_t compass_lever_up = 0;
constexpr uint32_t compass_lever_centre = 1;
constexpr uint32_t compass_lever_down = 2;
constexpr uint32_t compass_free = compass_lever_up;
constexpr uint32_t compass_slaved = compass_lever_down;
constexpr uint32_t compass_slew_top = 0;     // the + end of the meter
constexpr uint32_t compass_slew_bottom = 41; // the - end of the meter
constexpr uint32_t compass_slew_hold_updates = 18;
constexpr uint32_t compass_unused_token = 15; // declared on the switches, never read

// State values.
uint32_t compass_mode_switch = compass_slaved;
uint32_t compass_slew = 20;          // pixels down from the + end
uint32_t compass_slew_previous = 20; // the slew when the lever last caught up
uint32_t compass_slew_hold = 0;      // updates the lever stays deflected

// Callbacks.

// Switch image 0 (FREE) or 2 (SLV).
double KAV_CALLBACK compass_mode_switch_icon(Element*) {
    return compass_mode_switch;
}

// Pixels down: the slew, 0 to 41.
double KAV_CALLBACK compass_meter_y(Element*) {
    return compass_slew;
}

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

// 1; the mode switch to FREE.
int32_t KAV_CALLBACK compass_click_free(Point, uint32_t) {
    compass_mode_switch = compass_free;
    return 1;
}

// 1; the mode switch to SLV.
int32_t KAV_CALLBACK compass_click_slv(Point, uint32_t) {
    compass_mode_switch = compass_slaved;
    return 1;
}

// 1; the bar up one pixel, not past the + end.
int32_t KAV_CALLBACK compass_click_cw(Point, uint32_t) {
    if (compass_slew > compass_slew_top) {
        --compass_slew;
    }
    return 1;
}

// 1; the bar down one pixel, not past the - end.
int32_t KAV_CALLBACK compass_click_ccw(Point, uint32_t) {
    if (compass_slew < compass_slew_bottom) {
        ++compass_slew;
    }
    return 1;
}

// 1; the lever's centre position changes nothing.
int32_t KAV_CALLBACK compass_click_centre(Point, uint32_t) {
    return 1;
}

// Element records, leaf first.

SliderElement compass_meter = {.element = {.kind = ElementKind::slider,
                                           .bitmap_id = compass_meter_bitmap,
                                           .position = {43, 29},
                                           .gauge = &compass_annunciator_header,
                                           .image_flags = image_flags::transparent},
                               .x_scale = 0.0,
                               .y_scale = 1.0,
                               .y_callback = compass_meter_y};
Element* const compass_slew_switch_children[] = {&compass_meter.element, nullptr};

// The two switches: the same three lever images.
constexpr IconElement compass_switch(Point position, Element* const* children,
                                     ElementCallback callback) {
    return {.element = {.kind = ElementKind::icon,
                        .bitmap_id = compass_switch_bitmap,
                        .position = position,
                        .gauge = &compass_annunciator_header,
                        .children = children,
                        .image_flags = image_flags::transparent},
            .variable = {.token = compass_unused_token},
            .icon_count = 3,
            .callback = callback};
}

IconElement compass_slew_switch =
    compass_switch({123, 23}, compass_slew_switch_children, compass_slew_switch_icon);
Element* const compass_mode_switch_children[] = {&compass_slew_switch.element, nullptr};

IconElement compass_mode_switch_lever =
    compass_switch({85, 23}, compass_mode_switch_children, compass_mode_switch_icon);
Element* const compass_background_children[] = {&compass_mode_switch_lever.element, nullptr};

StaticElement compass_background = background_element(
    compass_background_bitmap, compass_annunciator_header, compass_background_children);
Element* const compass_elements[] = {&compass_background.element, nullptr};

// Mouse list: the switch positions, every one repeating while held.
constexpr uint32_t compass_tooltip = 0xAB0C;
constexpr MouseRect compass_mouse[] = {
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

GaugeHeader compass_annunciator_header =
    gauge_header<compass_annunciator_header>("KAVCOMPANNUNC", compass_elements, compass_mouse);

} // namespace kav
