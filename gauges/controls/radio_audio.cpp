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

// Constants.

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

// State.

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

// Callbacks.

// A lamp image: `lit` (its state or its token's value) with the avionics on, else 0.
double lamp(double lit) {
    return avionics_powered() ? lit : 0.0;
}

// A module-only button: exactly 0.0 becomes 1.0, anything else 0.0; its lamp
// shows its state while powered.
template <double& button> void toggle_button() {
    button = button == 0.0 ? 1.0 : 0.0;
}

template <double& button> double KAV_CALLBACK button_lamp(Element*) {
    return lamp(button);
}

// Sends the event that turns the simulator's source the other way.
template <ModuleVar& source, uint32_t on_event, uint32_t off_event> void reverse_source() {
    lookup_variable(source);
    send_event(number(source) == 0.0 ? on_event : off_event, 0);
}

// A source lamp image: its element's token while powered, else 0. One instance
// per lamp, by the token its element declares.
template <uint32_t token> double KAV_CALLBACK source_lamp(Element* element) {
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

// One marker lamp's image, 0 or 1: flashes over its beacon on its own counter;
// the first lamp to find no beacon restores a muted marker sound.
template <double beacon, uint32_t& blink_count> double KAV_CALLBACK beacon_lamp(Element*) {
    if (!avionics_powered()) {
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

// COM1, COM2, COM3, AUX and MONI toggle their own state.
constexpr MouseCallback com1_click = on_click<toggle_button<audio_com1>>;
constexpr MouseCallback com2_click = on_click<toggle_button<audio_com2>>;
constexpr MouseCallback com3_click = on_click<toggle_button<audio_com3>>;
constexpr MouseCallback aux_click = on_click<toggle_button<audio_aux>>;
constexpr MouseCallback moni_click = on_click<toggle_button<audio_moni>>;
constexpr ElementCallback com1_icon = button_lamp<audio_com1>;
constexpr ElementCallback com2_icon = button_lamp<audio_com2>;
constexpr ElementCallback com3_icon = button_lamp<audio_com3>;
constexpr ElementCallback aux_icon = button_lamp<audio_aux>;
constexpr ElementCallback moni_icon = button_lamp<audio_moni>;

// NAV1, NAV2 and ADF reverse the simulator's source; their lamps, like those
// of DME and MKR, show its token.
constexpr MouseCallback nav1_audio_click =
    on_click<reverse_source<nav1_audio_state, nav1_audio_on_event, nav1_audio_off_event>>;
constexpr MouseCallback nav2_audio_click =
    on_click<reverse_source<nav2_audio_state, nav2_audio_on_event, nav2_audio_off_event>>;
constexpr MouseCallback adf_audio_click =
    on_click<reverse_source<adf_audio_state, adf_audio_on_event, adf_audio_off_event>>;
constexpr ElementCallback nav1_audio_icon = source_lamp<877>;
constexpr ElementCallback nav2_audio_icon = source_lamp<878>;
constexpr ElementCallback dme_audio_icon = source_lamp<879>;
constexpr ElementCallback adf_audio_icon = source_lamp<880>;
constexpr ElementCallback marker_audio_icon = source_lamp<881>;

// Turns DME audio on for the channel the DME selector listens to (N1 channel
// 1, HLD channel 2), or both channels off.
void toggle_dme_audio() {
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
}

// Reverses the simulator's marker sound and remembers that it was set here.
void toggle_marker_audio() {
    lookup_variable(marker_sound_state);
    if (number(marker_sound_state) == 0.0) {
        marker_audio_switch = 1.0;
        send_event(marker_sound_event, 1);
    } else {
        marker_audio_switch = 0.0;
        send_event(marker_sound_event, 0);
    }
}

// Silences the marker sound while over a beacon.
void mute_marker() {
    if (marker_state > 0) {
        send_event(marker_sound_event, 0);
        marker_muted = 1;
    }
}

constexpr MouseCallback dme_audio_click = on_click<toggle_dme_audio>;
constexpr MouseCallback marker_audio_click = on_click<toggle_marker_audio>;
constexpr MouseCallback marker_mute_click = on_click<mute_marker>;

// Steps the MIC selector towards EMG, stopping there.
void step_mic_selector_down() {
    if (mic_selector > mic_emergency) {
        mic_selector -= 1.0;
    }
    select_transmitter();
}

// Steps the MIC selector towards PA, stopping there.
void step_mic_selector_up() {
    if (mic_selector < mic_public_address) {
        mic_selector += 1.0;
    }
    select_transmitter();
}

constexpr MouseCallback mic_selector_down = on_click<step_mic_selector_down>;
constexpr MouseCallback mic_selector_up = on_click<step_mic_selector_up>;

// Knob image 0 EMG to 4 PA, shown with or without avionics power.
constexpr ElementCallback mic_selector_icon = state_value<mic_selector>;

// Lamp images 0 or 1 of the outer, middle and inner markers.
constexpr ElementCallback outer_marker_icon = beacon_lamp<outer_marker, outer_blink_count>;
constexpr ElementCallback middle_marker_icon = beacon_lamp<middle_marker, middle_blink_count>;
constexpr ElementCallback inner_marker_icon = beacon_lamp<inner_marker, inner_blink_count>;

// Elements, leaf first.
IconElement inner_marker_lamp =
    icon_element(audio_header, nullptr, inner_marker_bitmap, {41, 128}, 0, 2, inner_marker_icon);
IconElement middle_marker_lamp =
    icon_element(audio_header, element_list<inner_marker_lamp>, middle_marker_bitmap, {41, 84}, 0,
                 2, middle_marker_icon);
IconElement outer_marker_lamp =
    icon_element(audio_header, element_list<middle_marker_lamp>, outer_marker_bitmap, {41, 41}, 0,
                 2, outer_marker_icon);
IconElement mic_selector_knob = icon_element(audio_header, element_list<outer_marker_lamp>,
                                             mic_knob_bitmap, {769, 46}, 0, 5, mic_selector_icon);
IconElement moni_lamp = icon_element(audio_header, element_list<mic_selector_knob>,
                                     moni_lamp_bitmap, {677, 150}, 0, 2, moni_icon);
IconElement aux_lamp = icon_element(audio_header, element_list<moni_lamp>, aux_lamp_bitmap,
                                    {597, 150}, 0, 2, aux_icon);
IconElement adf_lamp = icon_element(audio_header, element_list<aux_lamp>, adf_lamp_bitmap,
                                    {517, 150}, 880, 2, adf_audio_icon);
IconElement dme_lamp = icon_element(audio_header, element_list<adf_lamp>, dme_lamp_bitmap,
                                    {437, 150}, 879, 2, dme_audio_icon);
IconElement marker_lamp = icon_element(audio_header, element_list<dme_lamp>, marker_lamp_bitmap,
                                       {357, 150}, 881, 2, marker_audio_icon);
IconElement nav2_lamp = icon_element(audio_header, element_list<marker_lamp>, nav2_lamp_bitmap,
                                     {677, 68}, 878, 2, nav2_audio_icon);
IconElement nav1_lamp = icon_element(audio_header, element_list<nav2_lamp>, nav1_lamp_bitmap,
                                     {597, 68}, 877, 2, nav1_audio_icon);
IconElement com3_lamp = icon_element(audio_header, element_list<nav1_lamp>, com3_lamp_bitmap,
                                     {517, 68}, 0, 2, com3_icon);
IconElement com2_lamp = icon_element(audio_header, element_list<com3_lamp>, com2_lamp_bitmap,
                                     {437, 68}, 0, 2, com2_icon);
IconElement com1_lamp = icon_element(audio_header, element_list<com2_lamp>, com1_lamp_bitmap,
                                     {357, 68}, 0, 2, com1_icon);
StaticElement background =
    background_element(audio_header, element_list<com1_lamp>, audio_background_bitmap);

// Mouse list.
constexpr uint32_t audio_tooltip = 0xA127;

constexpr MouseRect audio_controls[] = {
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
};
auto audio_mouse = controls_mouse(audio_tooltip, audio_controls);

} // namespace

GaugeHeader audio_header =
    gauge_header<audio_header>("KAVRadioAudio", element_list<background>, audio_mouse.data());

} // namespace kav
