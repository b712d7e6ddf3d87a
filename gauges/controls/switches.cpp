// The switch strip: dimmer knobs, light, pitot heat, avionics and fuel pump
// toggles, the strobe switch, the ignition key with its START button and the
// generator and battery masters. The AVIONIC MASTER also drives the module's
// avionics_power flag that the radios and displays go dark on.
#include "module/gauge_table.h"
#include "module/gauge_unit.h"
#include "module/shared_state.h"

#include <algorithm>

namespace kav {
namespace {

// Bitmaps, all 24 bits per pixel.
constexpr int32_t switches_background_bitmap = 4352; // 1060 x 144, labels and START drawn in
constexpr int32_t panel_dimmer_bitmap = 4357;        // 70 x 72, pointer towards the left
constexpr int32_t instrument_dimmer_bitmap = 4362;   // 70 x 72, the same drawing
constexpr int32_t map_dimmer_bitmap = 4364;          // 70 x 72, the same drawing
constexpr int32_t instrument_lights_bitmap = 4368;   // 55 x 105 down, then 54 x 105 up
constexpr int32_t nav_lights_bitmap = 4373;          // 55 x 105 down, then 54 x 105 up
constexpr int32_t landing_light_bitmap = 4378;       // 55 x 105 down, then 54 x 105 up
constexpr int32_t pitot_heat_bitmap = 4380;          // 55 x 105 down, then 54 x 105 up
constexpr int32_t avionics_bitmap = 4384;            // 55 x 105 down, then 54 x 105 up
constexpr int32_t fuel_pump_bitmap = 4386;           // 55 x 105 down, then 54 x 105 up
constexpr int32_t strobe_bitmap = 4388;              // 59 x 105 each: RED, OFF, WHITE
constexpr int32_t magneto_key_bitmap = 4391;         // 93 x 28, horizontal, pivot at the hub
constexpr int32_t battery_bitmap = 4469;             // 56 x 105 each: down (off), up (on)
constexpr int32_t generator_bitmap = 4471;           // 56 x 105 each: centre (off), up (on)

// Key events.
constexpr uint32_t instrument_lights_event = 0x100D6; // value 1 on, 0 off
constexpr uint32_t nav_lights_event = 0x1034B;        // value 1 on, 0 off
constexpr uint32_t landing_light_event = 0x100D7;     // value 1 on, 0 off
constexpr uint32_t fuel_pump_event = 0x102BD;         // value 1 on, 0 off
constexpr uint32_t pitot_heat_on_event = 0x10218;
constexpr uint32_t pitot_heat_off_event = 0x10219;
constexpr uint32_t avionics_event = 0x102F5; // value 1 on, 0 off
constexpr uint32_t strobe_toggle_event = 0x102BF;
constexpr uint32_t strobe_white_on_event = 0x10204;
constexpr uint32_t strobe_white_off_event = 0x10205;
constexpr uint32_t magneto_off_event = 0x101E7;
constexpr uint32_t magneto_right_event = 0x101E8;
constexpr uint32_t magneto_left_event = 0x101E9;
constexpr uint32_t magneto_both_event = 0x101EA;
constexpr uint32_t starter_event = 0x101EB;
constexpr uint32_t battery_toggle_event = 0x102C1;
constexpr uint32_t generator_toggle_event = 0x102C2;

// Constants.

// Dimmer knob travel in degrees: 60 steps over 300 degrees.
constexpr double dimmer_step = 5.0;
constexpr double dimmer_lowest = -60.0;
constexpr double dimmer_highest = 240.0;

// Ignition key angles in degrees, by position.
constexpr double magneto_off_angle = 30.0;
constexpr double magneto_right_angle = 70.0;
constexpr double magneto_left_angle = 110.0;
constexpr double magneto_both_angle = 150.0;

// State.

// Knob turns in degrees, kept positions 0.0 or 1.0, the key 0 OFF, 1 R, 2 L, 3 BOTH.
double panel_dimmer = 0.0;
double instrument_dimmer = 0.0;
double map_dimmer = 0.0;
double instrument_lights_switch = 0.0;
double nav_lights_switch = 0.0;
double landing_light_switch = 0.0;
double fuel_pump_switch = 0.0;
double pitot_heat_switch = 0.0;
double magneto_switch = 3.0;
double battery_switch = 1.0;
double generator_switch = 1.0;

// Simulator states the clicks and the strobe image look up.
ModuleVar pitot_heat_state = {.token = 774};      // integer: on when above 0
ModuleVar avionics_master_state = {.token = 740}; // on exactly at 1.0
ModuleVar strobe_light_state = {.token = 368};    // on when above 0

// Callbacks.

// Dimmer clicks: a step of the knob, held to its travel.
template <double& dimmer> void dimmer_down() {
    dimmer = std::max(dimmer - dimmer_step, dimmer_lowest);
}

template <double& dimmer> void dimmer_up() {
    dimmer = std::min(dimmer + dimmer_step, dimmer_highest);
}

// The kept position flips and the event carries the new one; the simulator's
// state is not consulted.
template <double& kept, uint32_t event_id> void toggle_kept_position() {
    if (kept == 0.0) {
        kept = 1.0;
        send_event(event_id, 1);
    } else {
        kept = 0.0;
        send_event(event_id, 0);
    }
}

// A toggled master sends its event; its kept position turns from exactly 0.0
// to 1.0, from anything else to 0.0.
template <double& kept, uint32_t event_id> void toggle_master() {
    send_event(event_id, 0);
    kept = kept == 0.0 ? 1.0 : 0.0;
}

// The key turned to a position; a click on the current position sends again.
template <uint32_t event_id, double position> void turn_key() {
    send_event(event_id, 0);
    magneto_switch = position;
}

bool strobe_light_on() {
    lookup_variable(strobe_light_state);
    return number(strobe_light_state) > 0;
}

// Lever image 1 (up) while the element's simulator state is above 0, else 0;
// NaN gives 0. One instance per lever, by the token its element declares.
template <uint32_t token> double KAV_CALLBACK lever_from_simulator(Element* element) {
    return number(element_as<IconElement>(element).variable) > 0 ? 1.0 : 0.0;
}

// The knobs' turns in degrees clockwise from their drawing, -60 to 240.
constexpr ElementCallback panel_dimmer_needle = state_value<panel_dimmer>;
constexpr ElementCallback instrument_dimmer_needle = state_value<instrument_dimmer>;
constexpr ElementCallback map_dimmer_needle = state_value<map_dimmer>;

constexpr MouseCallback panel_dimmer_down = on_click<dimmer_down<panel_dimmer>>;
constexpr MouseCallback panel_dimmer_up = on_click<dimmer_up<panel_dimmer>>;
constexpr MouseCallback instrument_dimmer_down = on_click<dimmer_down<instrument_dimmer>>;
constexpr MouseCallback instrument_dimmer_up = on_click<dimmer_up<instrument_dimmer>>;
constexpr MouseCallback map_dimmer_down = on_click<dimmer_down<map_dimmer>>;
constexpr MouseCallback map_dimmer_up = on_click<dimmer_up<map_dimmer>>;

// Lever images 0 or 1 from the simulator: the instrument lights (token 10),
// the navigation lights (619), the landing light (14) and the fuel pump (367);
// each click toggles its kept position.
constexpr ElementCallback instrument_lights_icon = lever_from_simulator<10>;
constexpr ElementCallback nav_lights_icon = lever_from_simulator<619>;
constexpr ElementCallback landing_light_icon = lever_from_simulator<14>;
constexpr ElementCallback fuel_pump_icon = lever_from_simulator<367>;

constexpr MouseCallback instrument_lights_click =
    on_click<toggle_kept_position<instrument_lights_switch, instrument_lights_event>>;
constexpr MouseCallback nav_lights_click =
    on_click<toggle_kept_position<nav_lights_switch, nav_lights_event>>;
constexpr MouseCallback landing_light_click =
    on_click<toggle_kept_position<landing_light_switch, landing_light_event>>;
constexpr MouseCallback fuel_pump_click =
    on_click<toggle_kept_position<fuel_pump_switch, fuel_pump_event>>;

// Flips the kept position and reverses the simulator's pitot heat, so that
// every click changes the simulator's state.
void toggle_pitot_heat() {
    pitot_heat_switch = pitot_heat_switch == 1.0 ? 0.0 : 1.0;
    lookup_variable(pitot_heat_state);
    const auto heat = static_cast<int32_t>(integer(pitot_heat_state));
    send_event(heat > 0 ? pitot_heat_off_event : pitot_heat_on_event, 0);
}

// Lever image 0 or 1: the kept pitot heat position.
constexpr ElementCallback pitot_heat_icon = state_value<pitot_heat_switch>;
constexpr MouseCallback pitot_heat_click = on_click<toggle_pitot_heat>;

// Reverses the simulator's avionics master and sets avionics_power at once,
// without waiting for the next update of the lever.
void toggle_avionics() {
    lookup_variable(avionics_master_state);
    if (number(avionics_master_state) == 1.0) {
        avionics_power = 0;
        send_event(avionics_event, 0);
    } else {
        avionics_power = 1;
        send_event(avionics_event, 1);
    }
}

// Lever image 1 when the avionics master (token 740) reads exactly 1.0, else 0;
// avionics_power follows it.
double KAV_CALLBACK avionics_icon(Element* element) {
    if (number(element_as<IconElement>(element).variable) == 1.0) {
        avionics_power = 1;
        return 1.0;
    }
    avionics_power = 0;
    return 0.0;
}

constexpr MouseCallback avionics_click = on_click<toggle_avionics>;

// WHITE needs the strobe light on as well as token 11.
void select_strobe_white() {
    if (!strobe_light_on()) {
        send_event(strobe_toggle_event, 0);
    }
    send_event(strobe_white_on_event, 0);
}

// OFF needs both token 11 and the strobe light off.
void select_strobe_off() {
    send_event(strobe_white_off_event, 0);
    if (strobe_light_on()) {
        send_event(strobe_toggle_event, 0);
    }
}

// RED is the strobe light alone, without token 11.
void select_strobe_red() {
    send_event(strobe_white_off_event, 0);
    if (!strobe_light_on()) {
        send_event(strobe_toggle_event, 0);
    }
}

constexpr MouseCallback strobe_click_white = on_click<select_strobe_white>;
constexpr MouseCallback strobe_click_off = on_click<select_strobe_off>;
constexpr MouseCallback strobe_click_red = on_click<select_strobe_red>;

// Lever image 0 RED, 1 OFF or 2 WHITE from token 11 and the strobe light;
// token 11 on with the strobe light off switches the light on on every update.
double KAV_CALLBACK strobe_icon(Element* element) {
    const double white = number(element_as<IconElement>(element).variable);
    lookup_variable(strobe_light_state);
    const double strobe = number(strobe_light_state);
    if (white == 1.0 && strobe == 0.0) {
        send_event(strobe_toggle_event, 0);
    }
    if (white == 0.0 && strobe == 1.0) {
        return 0.0;
    }
    return white + 1.0;
}

// The key to OFF, R, L and BOTH.
constexpr MouseCallback magneto_click_off = on_click<turn_key<magneto_off_event, 0.0>>;
constexpr MouseCallback magneto_click_right = on_click<turn_key<magneto_right_event, 1.0>>;
constexpr MouseCallback magneto_click_left = on_click<turn_key<magneto_left_event, 2.0>>;
constexpr MouseCallback magneto_click_both = on_click<turn_key<magneto_both_event, 3.0>>;

// The key's turn in degrees clockwise from its drawing: 30 OFF, 70 R, 110 L, 150 BOTH.
double KAV_CALLBACK magneto_needle(Element*) {
    if (magneto_switch == 0.0) {
        return magneto_off_angle;
    }
    if (magneto_switch == 1.0) {
        return magneto_right_angle;
    }
    if (magneto_switch == 2.0) {
        return magneto_left_angle;
    }
    return magneto_both_angle;
}

// Lever images 0 off or 1 on: the kept battery and generator positions.
constexpr ElementCallback battery_icon = state_value<battery_switch>;
constexpr ElementCallback generator_icon = state_value<generator_switch>;
constexpr MouseCallback battery_click =
    on_click<toggle_master<battery_switch, battery_toggle_event>>;
constexpr MouseCallback generator_click =
    on_click<toggle_master<generator_switch, generator_toggle_event>>;

// Elements, leaf first. The dimmer knobs and the ignition key turn at most 6
// degrees per update; token 774 is declared with its lever but only the click
// reads it.
IconElement generator_lever =
    icon_element(switches_header, nullptr, generator_bitmap, {935, 28}, 0, 2, generator_icon);
IconElement battery_lever = icon_element(switches_header, element_list<generator_lever>,
                                         battery_bitmap, {988, 28}, 0, 2, battery_icon);
NeedleElement magneto_key =
    needle_element(switches_header, element_list<battery_lever>, magneto_key_bitmap, {714, 89},
                   {39, 14}, 0, 6, magneto_needle, image_flags::filtered);
IconElement strobe_lever = icon_element(switches_header, element_list<magneto_key>, strobe_bitmap,
                                        {253, 28}, 11, 3, strobe_icon);
IconElement fuel_pump_lever = icon_element(switches_header, element_list<strobe_lever>,
                                           fuel_pump_bitmap, {849, 28}, 367, 2, fuel_pump_icon);
IconElement avionics_lever = icon_element(switches_header, element_list<fuel_pump_lever>,
                                          avionics_bitmap, {602, 28}, 740, 2, avionics_icon);
IconElement pitot_heat_lever = icon_element(switches_header, element_list<avionics_lever>,
                                            pitot_heat_bitmap, {543, 28}, 774, 2, pitot_heat_icon);
IconElement landing_light_lever =
    icon_element(switches_header, element_list<pitot_heat_lever>, landing_light_bitmap, {484, 28},
                 14, 2, landing_light_icon);
IconElement nav_lights_lever = icon_element(switches_header, element_list<landing_light_lever>,
                                            nav_lights_bitmap, {324, 28}, 619, 2, nav_lights_icon);
IconElement instrument_lights_lever =
    icon_element(switches_header, element_list<nav_lights_lever>, instrument_lights_bitmap,
                 {170, 28}, 10, 2, instrument_lights_icon);
NeedleElement map_dimmer_knob =
    needle_element(switches_header, element_list<instrument_lights_lever>, map_dimmer_bitmap,
                   {419, 84}, {33, 35}, 0, 6, map_dimmer_needle, image_flags::filtered);
NeedleElement instrument_dimmer_knob =
    needle_element(switches_header, element_list<map_dimmer_knob>, instrument_dimmer_bitmap,
                   {134, 84}, {33, 35}, 0, 6, instrument_dimmer_needle, image_flags::filtered);
NeedleElement panel_dimmer_knob =
    needle_element(switches_header, element_list<instrument_dimmer_knob>, panel_dimmer_bitmap,
                   {50, 84}, {33, 35}, 0, 6, panel_dimmer_needle, image_flags::filtered);
StaticElement background = background_element(switches_header, element_list<panel_dimmer_knob>,
                                              switches_background_bitmap);

// Mouse list.
constexpr uint32_t switches_tooltip = 0xAB45;

// The dimmer arrows repeat while held; every other control takes single clicks.
constexpr MouseRect switches_controls[] = {
    mouse_callback(18, 83, 28, 34, cursor::down_arrow, click::left_repeat, panel_dimmer_down),
    mouse_callback(52, 83, 28, 34, cursor::up_arrow, click::left_repeat, panel_dimmer_up),
    mouse_callback(104, 83, 28, 34, cursor::down_arrow, click::left_repeat, instrument_dimmer_down),
    mouse_callback(138, 83, 28, 34, cursor::up_arrow, click::left_repeat, instrument_dimmer_up),
    mouse_callback(178, 59, 48, 48, cursor::hand, click::left_single, instrument_lights_click),
    mouse_callback(260, 29, 48, 30, cursor::hand, click::left_single, strobe_click_white),
    mouse_callback(232, 71, 24, 24, cursor::hand, click::left_single, strobe_click_off),
    mouse_callback(260, 110, 48, 30, cursor::hand, click::left_single, strobe_click_red),
    mouse_callback(325, 59, 48, 48, cursor::hand, click::left_single, nav_lights_click),
    mouse_callback(388, 83, 28, 34, cursor::down_arrow, click::left_repeat, map_dimmer_down),
    mouse_callback(422, 83, 28, 34, cursor::up_arrow, click::left_repeat, map_dimmer_up),
    mouse_callback(484, 59, 48, 48, cursor::hand, click::left_single, landing_light_click),
    mouse_callback(543, 59, 48, 48, cursor::hand, click::left_single, pitot_heat_click),
    mouse_callback(602, 59, 48, 48, cursor::hand, click::left_single, avionics_click),
    mouse_callback(666, 61, 22, 22, cursor::hand, click::left_single, magneto_click_off),
    mouse_callback(688, 41, 22, 22, cursor::hand, click::left_single, magneto_click_right),
    mouse_callback(712, 41, 22, 22, cursor::hand, click::left_single, magneto_click_left),
    mouse_callback(736, 61, 22, 30, cursor::hand, click::left_single, magneto_click_both),
    mouse_event(796, 67, 30, 30, cursor::hand, click::left_single, starter_event),
    mouse_callback(850, 59, 48, 48, cursor::hand, click::left_single, fuel_pump_click),
    mouse_callback(1013, 33, 50, 75, cursor::hand, click::left_single, battery_click),
    mouse_callback(950, 33, 50, 75, cursor::hand, click::left_single, generator_click),
};
auto switches_mouse = controls_mouse(switches_tooltip, switches_controls);

} // namespace

GaugeHeader switches_header =
    gauge_header<switches_header>("KAVSwitches", element_list<background>, switches_mouse.data());

} // namespace kav
