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

// Dimmer knob travel in degrees: 60 steps over 300 degrees.
constexpr double dimmer_step = 5.0;
constexpr double dimmer_lowest = -60.0;
constexpr double dimmer_highest = 240.0;

// Ignition key angles in degrees, by position.
constexpr double magneto_off_angle = 30.0;
constexpr double magneto_right_angle = 70.0;
constexpr double magneto_left_angle = 110.0;
constexpr double magneto_both_angle = 150.0;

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

void dimmer_down(double& dimmer) {
    dimmer = std::max(dimmer - dimmer_step, dimmer_lowest);
}

void dimmer_up(double& dimmer) {
    dimmer = std::min(dimmer + dimmer_step, dimmer_highest);
}

// The kept position flips and the event carries the new one; the simulator's
// state is not consulted.
void toggle_kept_position(double& kept, uint32_t event_id) {
    if (kept == 0.0) {
        kept = 1.0;
        send_event(event_id, 1);
    } else {
        kept = 0.0;
        send_event(event_id, 0);
    }
}

// A toggled master: exactly 0.0 becomes 1.0, anything else 0.0.
double flipped(double kept) {
    return kept == 0.0 ? 1.0 : 0.0;
}

bool strobe_light_on() {
    lookup_variable(strobe_light_state);
    return number(strobe_light_state) > 0;
}

// 1 (lever up) when the element's simulator state is above 0, else 0; NaN gives 0.
double KAV_CALLBACK lever_from_simulator(Element* element) {
    return number(element_as<IconElement>(element).variable) > 0 ? 1.0 : 0.0;
}

// Turns the panel dimmer down a step; returns 1 (handled), as every click here.
int32_t KAV_CALLBACK panel_dimmer_down(Point, uint32_t) {
    dimmer_down(panel_dimmer);
    return 1;
}

// Turns the panel dimmer up a step; returns 1.
int32_t KAV_CALLBACK panel_dimmer_up(Point, uint32_t) {
    dimmer_up(panel_dimmer);
    return 1;
}

// Turns the instrument dimmer down a step; returns 1.
int32_t KAV_CALLBACK instrument_dimmer_down(Point, uint32_t) {
    dimmer_down(instrument_dimmer);
    return 1;
}

// Turns the instrument dimmer up a step; returns 1.
int32_t KAV_CALLBACK instrument_dimmer_up(Point, uint32_t) {
    dimmer_up(instrument_dimmer);
    return 1;
}

// Turns the map dimmer down a step; returns 1.
int32_t KAV_CALLBACK map_dimmer_down(Point, uint32_t) {
    dimmer_down(map_dimmer);
    return 1;
}

// Turns the map dimmer up a step; returns 1.
int32_t KAV_CALLBACK map_dimmer_up(Point, uint32_t) {
    dimmer_up(map_dimmer);
    return 1;
}

// The knob's turn in degrees clockwise from its drawing, -60 to 240.
double KAV_CALLBACK panel_dimmer_needle(Element*) {
    return panel_dimmer;
}

// The knob's turn in degrees clockwise from its drawing, -60 to 240.
double KAV_CALLBACK instrument_dimmer_needle(Element*) {
    return instrument_dimmer;
}

// The knob's turn in degrees clockwise from its drawing, -60 to 240.
double KAV_CALLBACK map_dimmer_needle(Element*) {
    return map_dimmer;
}

// Toggles the kept instrument lights position; returns 1.
int32_t KAV_CALLBACK instrument_lights_click(Point, uint32_t) {
    toggle_kept_position(instrument_lights_switch, instrument_lights_event);
    return 1;
}

// Toggles the kept navigation lights position; returns 1.
int32_t KAV_CALLBACK nav_lights_click(Point, uint32_t) {
    toggle_kept_position(nav_lights_switch, nav_lights_event);
    return 1;
}

// Toggles the kept landing light position; returns 1.
int32_t KAV_CALLBACK landing_light_click(Point, uint32_t) {
    toggle_kept_position(landing_light_switch, landing_light_event);
    return 1;
}

// Toggles the kept fuel pump position; returns 1.
int32_t KAV_CALLBACK fuel_pump_click(Point, uint32_t) {
    toggle_kept_position(fuel_pump_switch, fuel_pump_event);
    return 1;
}

// Lever image 0 or 1 from the instrument lights (token 10).
double KAV_CALLBACK instrument_lights_icon(Element* element) {
    return lever_from_simulator(element);
}

// Lever image 0 or 1 from the navigation lights (token 619).
double KAV_CALLBACK nav_lights_icon(Element* element) {
    return lever_from_simulator(element);
}

// Lever image 0 or 1 from the landing light (token 14).
double KAV_CALLBACK landing_light_icon(Element* element) {
    return lever_from_simulator(element);
}

// Lever image 0 or 1 from the fuel pump (token 367).
double KAV_CALLBACK fuel_pump_icon(Element* element) {
    return lever_from_simulator(element);
}

// Flips the kept position and reverses the simulator's pitot heat, so that
// every click changes the simulator's state; returns 1.
int32_t KAV_CALLBACK pitot_heat_click(Point, uint32_t) {
    pitot_heat_switch = pitot_heat_switch == 1.0 ? 0.0 : 1.0;
    lookup_variable(pitot_heat_state);
    const auto heat = static_cast<int32_t>(integer(pitot_heat_state));
    send_event(heat > 0 ? pitot_heat_off_event : pitot_heat_on_event, 0);
    return 1;
}

// Lever image 0 or 1: the kept pitot heat position.
double KAV_CALLBACK pitot_heat_icon(Element*) {
    return pitot_heat_switch;
}

// Reverses the simulator's avionics master and sets avionics_power at once,
// without waiting for the next update of the lever; returns 1.
int32_t KAV_CALLBACK avionics_click(Point, uint32_t) {
    lookup_variable(avionics_master_state);
    if (number(avionics_master_state) == 1.0) {
        avionics_power = 0;
        send_event(avionics_event, 0);
    } else {
        avionics_power = 1;
        send_event(avionics_event, 1);
    }
    return 1;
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

// WHITE needs the strobe light on as well as token 11; returns 1.
int32_t KAV_CALLBACK strobe_click_white(Point, uint32_t) {
    if (!strobe_light_on()) {
        send_event(strobe_toggle_event, 0);
    }
    send_event(strobe_white_on_event, 0);
    return 1;
}

// OFF needs both token 11 and the strobe light off; returns 1.
int32_t KAV_CALLBACK strobe_click_off(Point, uint32_t) {
    send_event(strobe_white_off_event, 0);
    if (strobe_light_on()) {
        send_event(strobe_toggle_event, 0);
    }
    return 1;
}

// RED is the strobe light alone, without token 11; returns 1.
int32_t KAV_CALLBACK strobe_click_red(Point, uint32_t) {
    send_event(strobe_white_off_event, 0);
    if (!strobe_light_on()) {
        send_event(strobe_toggle_event, 0);
    }
    return 1;
}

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

// Turns the key to OFF; returns 1. A click on the current position sends again.
int32_t KAV_CALLBACK magneto_click_off(Point, uint32_t) {
    send_event(magneto_off_event, 0);
    magneto_switch = 0.0;
    return 1;
}

// Turns the key to R; returns 1.
int32_t KAV_CALLBACK magneto_click_right(Point, uint32_t) {
    send_event(magneto_right_event, 0);
    magneto_switch = 1.0;
    return 1;
}

// Turns the key to L; returns 1.
int32_t KAV_CALLBACK magneto_click_left(Point, uint32_t) {
    send_event(magneto_left_event, 0);
    magneto_switch = 2.0;
    return 1;
}

// Turns the key to BOTH; returns 1.
int32_t KAV_CALLBACK magneto_click_both(Point, uint32_t) {
    send_event(magneto_both_event, 0);
    magneto_switch = 3.0;
    return 1;
}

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

// Toggles the battery master; returns 1.
int32_t KAV_CALLBACK battery_click(Point, uint32_t) {
    send_event(battery_toggle_event, 0);
    battery_switch = flipped(battery_switch);
    return 1;
}

// Lever image 0 off or 1 on: the kept battery position.
double KAV_CALLBACK battery_icon(Element*) {
    return battery_switch;
}

// Toggles the generator; returns 1.
int32_t KAV_CALLBACK generator_click(Point, uint32_t) {
    send_event(generator_toggle_event, 0);
    generator_switch = flipped(generator_switch);
    return 1;
}

// Lever image 0 off or 1 on: the kept generator position.
double KAV_CALLBACK generator_icon(Element*) {
    return generator_switch;
}

IconElement generator_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = generator_bitmap,
                .position = {935, 28},
                .gauge = &switches_header,
                .image_flags = image_flags::transparent},
    .icon_count = 2,
    .callback = generator_icon,
};
Element* const battery_children[] = {&generator_element.element, nullptr};

IconElement battery_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = battery_bitmap,
                .position = {988, 28},
                .gauge = &switches_header,
                .children = battery_children,
                .image_flags = image_flags::transparent},
    .icon_count = 2,
    .callback = battery_icon,
};
Element* const magneto_children[] = {&battery_element.element, nullptr};

NeedleElement magneto_element = {
    .element = {.kind = ElementKind::needle,
                .bitmap_id = magneto_key_bitmap,
                .position = {714, 89},
                .offset = {39, 14},
                .gauge = &switches_header,
                .children = magneto_children,
                .image_flags = image_flags::filtered},
    .max_turn_per_update = 6,
    .callback = magneto_needle,
};
Element* const strobe_children[] = {&magneto_element.element, nullptr};

IconElement strobe_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = strobe_bitmap,
                .position = {253, 28},
                .gauge = &switches_header,
                .children = strobe_children,
                .image_flags = image_flags::transparent},
    .variable = {.token = 11},
    .icon_count = 3,
    .callback = strobe_icon,
};
Element* const fuel_pump_children[] = {&strobe_element.element, nullptr};

IconElement fuel_pump_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = fuel_pump_bitmap,
                .position = {849, 28},
                .gauge = &switches_header,
                .children = fuel_pump_children,
                .image_flags = image_flags::transparent},
    .variable = {.token = 367},
    .icon_count = 2,
    .callback = fuel_pump_icon,
};
Element* const avionics_children[] = {&fuel_pump_element.element, nullptr};

IconElement avionics_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = avionics_bitmap,
                .position = {602, 28},
                .gauge = &switches_header,
                .children = avionics_children,
                .image_flags = image_flags::transparent},
    .variable = {.token = 740},
    .icon_count = 2,
    .callback = avionics_icon,
};
Element* const pitot_heat_children[] = {&avionics_element.element, nullptr};

// Token 774 is declared with the lever but only the click reads it.
IconElement pitot_heat_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = pitot_heat_bitmap,
                .position = {543, 28},
                .gauge = &switches_header,
                .children = pitot_heat_children,
                .image_flags = image_flags::transparent},
    .variable = {.token = 774},
    .icon_count = 2,
    .callback = pitot_heat_icon,
};
Element* const landing_light_children[] = {&pitot_heat_element.element, nullptr};

IconElement landing_light_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = landing_light_bitmap,
                .position = {484, 28},
                .gauge = &switches_header,
                .children = landing_light_children,
                .image_flags = image_flags::transparent},
    .variable = {.token = 14},
    .icon_count = 2,
    .callback = landing_light_icon,
};
Element* const nav_lights_children[] = {&landing_light_element.element, nullptr};

IconElement nav_lights_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = nav_lights_bitmap,
                .position = {324, 28},
                .gauge = &switches_header,
                .children = nav_lights_children,
                .image_flags = image_flags::transparent},
    .variable = {.token = 619},
    .icon_count = 2,
    .callback = nav_lights_icon,
};
Element* const instrument_lights_children[] = {&nav_lights_element.element, nullptr};

IconElement instrument_lights_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = instrument_lights_bitmap,
                .position = {170, 28},
                .gauge = &switches_header,
                .children = instrument_lights_children,
                .image_flags = image_flags::transparent},
    .variable = {.token = 10},
    .icon_count = 2,
    .callback = instrument_lights_icon,
};
Element* const map_dimmer_children[] = {&instrument_lights_element.element, nullptr};

NeedleElement map_dimmer_element = {
    .element = {.kind = ElementKind::needle,
                .bitmap_id = map_dimmer_bitmap,
                .position = {419, 84},
                .offset = {33, 35},
                .gauge = &switches_header,
                .children = map_dimmer_children,
                .image_flags = image_flags::filtered},
    .max_turn_per_update = 6,
    .callback = map_dimmer_needle,
};
Element* const instrument_dimmer_children[] = {&map_dimmer_element.element, nullptr};

NeedleElement instrument_dimmer_element = {
    .element = {.kind = ElementKind::needle,
                .bitmap_id = instrument_dimmer_bitmap,
                .position = {134, 84},
                .offset = {33, 35},
                .gauge = &switches_header,
                .children = instrument_dimmer_children,
                .image_flags = image_flags::filtered},
    .max_turn_per_update = 6,
    .callback = instrument_dimmer_needle,
};
Element* const panel_dimmer_children[] = {&instrument_dimmer_element.element, nullptr};

NeedleElement panel_dimmer_element = {
    .element = {.kind = ElementKind::needle,
                .bitmap_id = panel_dimmer_bitmap,
                .position = {50, 84},
                .offset = {33, 35},
                .gauge = &switches_header,
                .children = panel_dimmer_children,
                .image_flags = image_flags::filtered},
    .max_turn_per_update = 6,
    .callback = panel_dimmer_needle,
};
Element* const background_children[] = {&panel_dimmer_element.element, nullptr};

StaticElement background =
    background_element(switches_background_bitmap, switches_header, background_children);
Element* const switches_elements[] = {&background.element, nullptr};

constexpr uint32_t switches_tooltip = 0xAB45;

// The dimmer arrows repeat while held; every other control takes single clicks.
constexpr MouseRect switches_mouse[] = {
    mouse_parent(switches_tooltip),
    mouse_parent(switches_tooltip, 0, 0, 38, 18),
    mouse_end_parent(),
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
    mouse_end_parent(),
    mouse_end_list(),
};

} // namespace

GaugeHeader switches_header =
    gauge_header<switches_header>("KAVSwitches", switches_elements, switches_mouse);

} // namespace kav
