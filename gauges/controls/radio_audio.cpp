// The audio selector: ten source buttons with their lamps, the MIC selector,
// the three marker beacon lamps and MKR MUTE. COM1, COM2, COM3, AUX and MONI
// live only here; NAV1, NAV2, DME, ADF and MKR reverse the simulator's source.
// Every lamp is dark unless avionics_power is 1.
#include "module/gauge_table.h"
#include "module/gauge_unit.h"
#include "module/shared_state.h"

namespace kav {
namespace {

// Bitmaps, all 24 bits per pixel. Lamps are pairs, dark then lit.
constexpr int32_t audio_background_bitmap = 4392; // 957 x 202
constexpr int32_t com1_lamp_bitmap = 4401;        // 41 x 8 each
constexpr int32_t com2_lamp_bitmap = 4403;        // 41 x 8 each
constexpr int32_t com3_lamp_bitmap = 4405;        // 41 x 8 each
constexpr int32_t nav1_lamp_bitmap = 4407;        // 41 x 8 each
constexpr int32_t nav2_lamp_bitmap = 4409;        // 41 x 8 each
constexpr int32_t marker_lamp_bitmap = 4411;      // 41 x 8 each
constexpr int32_t dme_lamp_bitmap = 4413;         // 41 x 8 each
constexpr int32_t adf_lamp_bitmap = 4415;         // 41 x 8 each
constexpr int32_t aux_lamp_bitmap = 4417;         // 41 x 8 each
constexpr int32_t moni_lamp_bitmap = 4419;        // 41 x 8 each
constexpr int32_t mic_knob_bitmap = 4421;         // 113 x 113 each: EMG, C1, C2, C3, PA
constexpr int32_t outer_marker_bitmap = 4426;     // 33 x 37 each, lit blue
constexpr int32_t middle_marker_bitmap = 4428;    // 35 x 40 each, lit amber
constexpr int32_t inner_marker_bitmap = 4430;     // 36 x 39 each, lit white

// Key events, value 0 unless stated.
constexpr uint32_t nav1_audio_on_event = 0x1012D;
constexpr uint32_t nav1_audio_off_event = 0x10128;
constexpr uint32_t nav2_audio_on_event = 0x1012E;
constexpr uint32_t nav2_audio_off_event = 0x10129;
constexpr uint32_t adf_audio_on_event = 0x10131;
constexpr uint32_t adf_audio_off_event = 0x1012C;
constexpr uint32_t dme1_audio_on_event = 0x1012F;
constexpr uint32_t dme2_audio_on_event = 0x10130;
constexpr uint32_t dme1_audio_off_event = 0x1012A;
constexpr uint32_t dme2_audio_off_event = 0x1012B;
constexpr uint32_t marker_sound_event = 0x103AE; // value 1 on, 0 off
constexpr uint32_t transmit_com1_event = 0x1039F;
constexpr uint32_t transmit_com2_event = 0x103A0;

// MIC selector positions.
constexpr double mic_emergency = 0.0;
constexpr double mic_com1 = 1.0;
constexpr double mic_com2 = 2.0;
constexpr double mic_public_address = 4.0;

// Marker beacon values of token 354.
constexpr double outer_marker = 1.0;
constexpr double middle_marker = 2.0;
constexpr double inner_marker = 3.0;

// Marker lamp flashing over a beacon: lit while the count is below
// marker_dark_from, dark until it passes marker_count_last, then again.
constexpr uint32_t marker_dark_from = 6;
constexpr uint32_t marker_count_last = 10;

// Button states 0.0 or 1.0; the MIC selector 0 EMG, 1 C1, 2 C2, 3 C3, 4 PA.
double audio_com1 = 1.0;
double audio_com2 = 1.0;
double audio_com3 = 0.0;
double audio_aux = 0.0;
double audio_moni = 0.0;
double mic_selector = mic_com1;
// 1.0 once the MKR button last turned the marker sound on here.
double marker_audio_switch = 0.0;
// The last reading of token 354.
double marker_state = 0.0;
// 1 while MKR MUTE has silenced a beacon's sound.
int32_t marker_muted = 0;
uint32_t outer_blink_count = 0;
uint32_t middle_blink_count = 0;
uint32_t inner_blink_count = 0;

// Simulator states the clicks and the marker lamps look up; all 0 off.
ModuleVar nav1_audio_state = {.token = 877};
ModuleVar nav2_audio_state = {.token = 878};
ModuleVar dme_audio_state = {.token = 879};
ModuleVar adf_audio_state = {.token = 880};
ModuleVar marker_sound_state = {.token = 881};
ModuleVar marker_beacon = {.token = 354}; // 0 none, 1 outer, 2 middle, 3 inner

bool powered() {
    return avionics_power == 1;
}

// A module-only button: exactly 0.0 becomes 1.0, anything else 0.0.
void toggle_button(double& button) {
    button = button == 0.0 ? 1.0 : 0.0;
}

// Sends the event that turns the simulator's source the other way.
void reverse_source(ModuleVar& source, uint32_t on_event, uint32_t off_event) {
    lookup_variable(source);
    send_event(number(source) == 0.0 ? on_event : off_event, 0);
}

// A lamp image: `lit` (its state or its token's value) with the avionics on, else 0.
double lamp(double lit) {
    return powered() ? lit : 0.0;
}

// A source lamp image: its element's token with the avionics on, else 0.
double KAV_CALLBACK source_lamp(Element* element) {
    return lamp(number(element_as<IconElement>(element).variable));
}

// The knob at C1 or C2 selects that transmitter; the end stops are neither.
void select_transmitter() {
    if (mic_selector == mic_com1) {
        send_event(transmit_com1_event, 0);
    } else if (mic_selector == mic_com2) {
        send_event(transmit_com2_event, 0);
    }
}

// One marker lamp's update: flashes over its beacon on its own counter; the
// first lamp to find no beacon restores a muted marker sound.
double marker_lamp(double beacon, uint32_t& blink_count) {
    if (!powered()) {
        return 0.0;
    }
    lookup_variable(marker_beacon);
    marker_state = number(marker_beacon);
    if (marker_state == beacon) {
        ++blink_count;
        if (blink_count < marker_dark_from) {
            return 1.0;
        }
        if (blink_count > marker_count_last) {
            blink_count = 0;
        }
        return 0.0;
    }
    if (marker_audio_switch == 1.0 && marker_state == 0.0 && marker_muted == 1) {
        send_event(marker_sound_event, 1);
        marker_muted = 0;
    }
    return 0.0;
}

// Toggles COM1; returns 1 (handled), as every click here.
int32_t KAV_CALLBACK com1_click(Point, uint32_t) {
    toggle_button(audio_com1);
    return 1;
}

// Toggles COM2; returns 1.
int32_t KAV_CALLBACK com2_click(Point, uint32_t) {
    toggle_button(audio_com2);
    return 1;
}

// Toggles COM3; returns 1.
int32_t KAV_CALLBACK com3_click(Point, uint32_t) {
    toggle_button(audio_com3);
    return 1;
}

// Toggles AUX; returns 1.
int32_t KAV_CALLBACK aux_click(Point, uint32_t) {
    toggle_button(audio_aux);
    return 1;
}

// Toggles MONI; returns 1.
int32_t KAV_CALLBACK moni_click(Point, uint32_t) {
    toggle_button(audio_moni);
    return 1;
}

// Lamp image 0 or 1: COM1's state while powered.
double KAV_CALLBACK com1_icon(Element*) {
    return lamp(audio_com1);
}

// Lamp image 0 or 1: COM2's state while powered.
double KAV_CALLBACK com2_icon(Element*) {
    return lamp(audio_com2);
}

// Lamp image 0 or 1: COM3's state while powered.
double KAV_CALLBACK com3_icon(Element*) {
    return lamp(audio_com3);
}

// Lamp image 0 or 1: AUX's state while powered.
double KAV_CALLBACK aux_icon(Element*) {
    return lamp(audio_aux);
}

// Lamp image 0 or 1: MONI's state while powered.
double KAV_CALLBACK moni_icon(Element*) {
    return lamp(audio_moni);
}

// Reverses the simulator's NAV1 audio; returns 1.
int32_t KAV_CALLBACK nav1_audio_click(Point, uint32_t) {
    reverse_source(nav1_audio_state, nav1_audio_on_event, nav1_audio_off_event);
    return 1;
}

// Reverses the simulator's NAV2 audio; returns 1.
int32_t KAV_CALLBACK nav2_audio_click(Point, uint32_t) {
    reverse_source(nav2_audio_state, nav2_audio_on_event, nav2_audio_off_event);
    return 1;
}

// Reverses the simulator's ADF audio; returns 1.
int32_t KAV_CALLBACK adf_audio_click(Point, uint32_t) {
    reverse_source(adf_audio_state, adf_audio_on_event, adf_audio_off_event);
    return 1;
}

// Lamp image: the NAV1 audio token (877) while powered, else 0.
double KAV_CALLBACK nav1_audio_icon(Element* element) {
    return source_lamp(element);
}

// Lamp image: the NAV2 audio token (878) while powered, else 0.
double KAV_CALLBACK nav2_audio_icon(Element* element) {
    return source_lamp(element);
}

// Lamp image: the DME audio token (879) while powered, else 0.
double KAV_CALLBACK dme_audio_icon(Element* element) {
    return source_lamp(element);
}

// Lamp image: the ADF audio token (880) while powered, else 0.
double KAV_CALLBACK adf_audio_icon(Element* element) {
    return source_lamp(element);
}

// Lamp image: the marker sound token (881) while powered, else 0.
double KAV_CALLBACK marker_audio_icon(Element* element) {
    return source_lamp(element);
}

// Turns DME audio on for the channel the DME selector listens to (N1 channel
// 1, HLD channel 2), or both channels off; returns 1.
int32_t KAV_CALLBACK dme_audio_click(Point, uint32_t) {
    lookup_variable(dme_audio_state);
    if (number(dme_audio_state) != 0.0) {
        send_event(dme1_audio_off_event, 0);
        send_event(dme2_audio_off_event, 0);
    } else if (dme_mode == dme_modes::n1) {
        send_event(dme2_audio_off_event, 0);
        send_event(dme1_audio_on_event, 0);
    } else if (dme_mode == dme_modes::hold) {
        send_event(dme1_audio_off_event, 0);
        send_event(dme2_audio_on_event, 0);
    } else {
        send_event(dme2_audio_off_event, 0);
        send_event(dme1_audio_off_event, 0);
    }
    return 1;
}

// Reverses the simulator's marker sound and remembers that it was set here; returns 1.
int32_t KAV_CALLBACK marker_audio_click(Point, uint32_t) {
    lookup_variable(marker_sound_state);
    if (number(marker_sound_state) == 0.0) {
        marker_audio_switch = 1.0;
        send_event(marker_sound_event, 1);
    } else {
        marker_audio_switch = 0.0;
        send_event(marker_sound_event, 0);
    }
    return 1;
}

// Silences the marker sound while over a beacon; returns 1.
int32_t KAV_CALLBACK marker_mute_click(Point, uint32_t) {
    if (marker_state > 0) {
        send_event(marker_sound_event, 0);
        marker_muted = 1;
    }
    return 1;
}

// Steps the MIC selector towards EMG, stopping there; returns 1.
int32_t KAV_CALLBACK mic_selector_down(Point, uint32_t) {
    if (mic_selector > mic_emergency) {
        mic_selector -= 1.0;
    }
    select_transmitter();
    return 1;
}

// Steps the MIC selector towards PA, stopping there; returns 1.
int32_t KAV_CALLBACK mic_selector_up(Point, uint32_t) {
    if (mic_selector < mic_public_address) {
        mic_selector += 1.0;
    }
    select_transmitter();
    return 1;
}

// Knob image 0 EMG to 4 PA, shown with or without avionics power.
double KAV_CALLBACK mic_selector_icon(Element*) {
    return mic_selector;
}

// Lamp image 0 or 1 of the outer marker.
double KAV_CALLBACK outer_marker_icon(Element*) {
    return marker_lamp(outer_marker, outer_blink_count);
}

// Lamp image 0 or 1 of the middle marker.
double KAV_CALLBACK middle_marker_icon(Element*) {
    return marker_lamp(middle_marker, middle_blink_count);
}

// Lamp image 0 or 1 of the inner marker.
double KAV_CALLBACK inner_marker_icon(Element*) {
    return marker_lamp(inner_marker, inner_blink_count);
}

IconElement inner_marker_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = inner_marker_bitmap,
                .position = {41, 128},
                .gauge = &audio_header,
                .image_flags = image_flags::transparent},
    .icon_count = 2,
    .callback = inner_marker_icon,
};
Element* const middle_marker_children[] = {&inner_marker_element.element, nullptr};

IconElement middle_marker_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = middle_marker_bitmap,
                .position = {41, 84},
                .gauge = &audio_header,
                .children = middle_marker_children,
                .image_flags = image_flags::transparent},
    .icon_count = 2,
    .callback = middle_marker_icon,
};
Element* const outer_marker_children[] = {&middle_marker_element.element, nullptr};

IconElement outer_marker_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = outer_marker_bitmap,
                .position = {41, 41},
                .gauge = &audio_header,
                .children = outer_marker_children,
                .image_flags = image_flags::transparent},
    .icon_count = 2,
    .callback = outer_marker_icon,
};
Element* const mic_selector_children[] = {&outer_marker_element.element, nullptr};

IconElement mic_selector_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = mic_knob_bitmap,
                .position = {769, 46},
                .gauge = &audio_header,
                .children = mic_selector_children,
                .image_flags = image_flags::transparent},
    .icon_count = 5,
    .callback = mic_selector_icon,
};
Element* const moni_children[] = {&mic_selector_element.element, nullptr};

IconElement moni_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = moni_lamp_bitmap,
                .position = {677, 150},
                .gauge = &audio_header,
                .children = moni_children,
                .image_flags = image_flags::transparent},
    .icon_count = 2,
    .callback = moni_icon,
};
Element* const aux_children[] = {&moni_element.element, nullptr};

IconElement aux_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = aux_lamp_bitmap,
                .position = {597, 150},
                .gauge = &audio_header,
                .children = aux_children,
                .image_flags = image_flags::transparent},
    .icon_count = 2,
    .callback = aux_icon,
};
Element* const adf_children[] = {&aux_element.element, nullptr};

IconElement adf_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = adf_lamp_bitmap,
                .position = {517, 150},
                .gauge = &audio_header,
                .children = adf_children,
                .image_flags = image_flags::transparent},
    .variable = {.token = 880},
    .icon_count = 2,
    .callback = adf_audio_icon,
};
Element* const dme_children[] = {&adf_element.element, nullptr};

IconElement dme_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = dme_lamp_bitmap,
                .position = {437, 150},
                .gauge = &audio_header,
                .children = dme_children,
                .image_flags = image_flags::transparent},
    .variable = {.token = 879},
    .icon_count = 2,
    .callback = dme_audio_icon,
};
Element* const marker_children[] = {&dme_element.element, nullptr};

IconElement marker_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = marker_lamp_bitmap,
                .position = {357, 150},
                .gauge = &audio_header,
                .children = marker_children,
                .image_flags = image_flags::transparent},
    .variable = {.token = 881},
    .icon_count = 2,
    .callback = marker_audio_icon,
};
Element* const nav2_children[] = {&marker_element.element, nullptr};

IconElement nav2_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = nav2_lamp_bitmap,
                .position = {677, 68},
                .gauge = &audio_header,
                .children = nav2_children,
                .image_flags = image_flags::transparent},
    .variable = {.token = 878},
    .icon_count = 2,
    .callback = nav2_audio_icon,
};
Element* const nav1_children[] = {&nav2_element.element, nullptr};

IconElement nav1_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = nav1_lamp_bitmap,
                .position = {597, 68},
                .gauge = &audio_header,
                .children = nav1_children,
                .image_flags = image_flags::transparent},
    .variable = {.token = 877},
    .icon_count = 2,
    .callback = nav1_audio_icon,
};
Element* const com3_children[] = {&nav1_element.element, nullptr};

IconElement com3_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = com3_lamp_bitmap,
                .position = {517, 68},
                .gauge = &audio_header,
                .children = com3_children,
                .image_flags = image_flags::transparent},
    .icon_count = 2,
    .callback = com3_icon,
};
Element* const com2_children[] = {&com3_element.element, nullptr};

IconElement com2_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = com2_lamp_bitmap,
                .position = {437, 68},
                .gauge = &audio_header,
                .children = com2_children,
                .image_flags = image_flags::transparent},
    .icon_count = 2,
    .callback = com2_icon,
};
Element* const com1_children[] = {&com2_element.element, nullptr};

IconElement com1_element = {
    .element = {.kind = ElementKind::icon,
                .bitmap_id = com1_lamp_bitmap,
                .position = {357, 68},
                .gauge = &audio_header,
                .children = com1_children,
                .image_flags = image_flags::transparent},
    .icon_count = 2,
    .callback = com1_icon,
};
Element* const background_children[] = {&com1_element.element, nullptr};

StaticElement background =
    background_element(audio_background_bitmap, audio_header, background_children);
Element* const audio_elements[] = {&background.element, nullptr};

constexpr uint32_t audio_tooltip = 0xA127;

constexpr MouseRect audio_mouse[] = {
    mouse_parent(audio_tooltip),
    mouse_parent(audio_tooltip, 0, 0, 38, 18),
    mouse_end_parent(),
    mouse_callback(342, 26, 68, 68, cursor::hand, click::left_single, com1_click),
    mouse_callback(422, 26, 68, 68, cursor::hand, click::left_single, com2_click),
    mouse_callback(502, 26, 68, 68, cursor::hand, click::left_single, com3_click),
    mouse_callback(582, 26, 68, 68, cursor::hand, click::left_single, nav1_audio_click),
    mouse_callback(662, 26, 68, 68, cursor::hand, click::left_single, nav2_audio_click),
    mouse_callback(342, 108, 68, 68, cursor::hand, click::left_single, marker_audio_click),
    mouse_callback(422, 108, 68, 68, cursor::hand, click::left_single, dme_audio_click),
    mouse_callback(502, 108, 68, 68, cursor::hand, click::left_single, adf_audio_click),
    mouse_callback(582, 108, 68, 68, cursor::hand, click::left_single, aux_click),
    mouse_callback(662, 108, 68, 68, cursor::hand, click::left_single, moni_click),
    mouse_callback(775, 92, 55, 66, cursor::down_arrow, click::left_single, mic_selector_down),
    mouse_callback(845, 92, 55, 66, cursor::up_arrow, click::left_single, mic_selector_up),
    mouse_callback(80, 115, 40, 70, cursor::hand, click::left_single, marker_mute_click),
    mouse_end_parent(),
    mouse_end_list(),
};

} // namespace

GaugeHeader audio_header = gauge_header<audio_header>("KAVRadioAudio", audio_elements, audio_mouse);

} // namespace kav
