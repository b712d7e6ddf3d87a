// Course deviation indicator for the second nav receiver: course card and OBS
// knob, course and glideslope bars, TO and FROM arrows, NAV and GS flags. The
// knob halves send their course events through the host.
#include "module/gauge_table.h"
#include "module/gauge_unit.h"

namespace kav {
namespace {

// Bitmaps (8 bits per pixel unless noted).
constexpr int32_t obs_background_bitmap = 8451;     // 471 x 470: bezel, dot scales, TO and FR
constexpr int32_t obs_nav_flag_bitmap = 8453;       // 8453-8454, 23 x 62: blank, NAV flag
constexpr int32_t obs_from_arrow_bitmap = 8455;     // 8455-8456, 36 x 23: blank, FROM arrow
constexpr int32_t obs_to_arrow_bitmap = 8457;       // 8457-8458, 36 x 23: blank, TO arrow
constexpr int32_t obs_gs_flag_bitmap = 8459;        // 8459-8460, 43 x 27: blank, GS flag
constexpr int32_t obs_glideslope_bar_bitmap = 8450; // 260 x 16, 24 bits: horizontal bar
constexpr int32_t obs_deviation_bar_bitmap = 8449;  // 16 x 260, 24 bits: vertical bar
constexpr int32_t obs_card_bitmap = 8542;           // 372 x 372: course card ring
constexpr int32_t obs_index_bitmap = 8543;          // 372 x 372: course and reciprocal index
constexpr int32_t obs_knob_bitmap = 8541;           // 60 x 60

// Constants.
constexpr uint32_t obs_course_token = 54;                // degrees
constexpr uint32_t obs_course_deviation_token = 50;      // pixels
constexpr uint32_t obs_glideslope_deviation_token = 882; // pixels
constexpr uint32_t obs_to_from_token = 52;               // integer: 1 TO, 2 FROM
constexpr uint32_t obs_glideslope_signal_token = 53;     // positive with a glideslope
constexpr uint32_t obs_nav_signal_token = 58;            // 256 or more with a signal
constexpr uint32_t obs_heading_token = 81;
constexpr double obs_nav_signal_minimum = 256.0;

// Key events.
constexpr uint32_t obs_course_up_event = 0x10081;
constexpr uint32_t obs_course_down_event = 0x10080;

// State: none. The records below are only read right after a lookup.
ModuleVar obs_course_deviation = {.token = obs_course_deviation_token};
ModuleVar obs_glideslope_deviation = {.token = obs_glideslope_deviation_token};
ModuleVar obs_to_from = {.token = obs_to_from_token};
ModuleVar obs_glideslope_signal = {.token = obs_glideslope_signal_token};
ModuleVar obs_nav_signal = {.token = obs_nav_signal_token};

// Callbacks. The flag tests are written so that a value that does not compare
// (NaN) shows the flag.

// Icon index: 0 with a nav signal of 256 or more, else 1 (flag shown).
double KAV_CALLBACK obs_nav_flag(Element*) {
    lookup_variable(obs_nav_signal);
    return number(obs_nav_signal) >= obs_nav_signal_minimum ? 0.0 : 1.0;
}

// Icon index: 0 with a positive glideslope signal, else 1 (flag shown).
double KAV_CALLBACK obs_gs_flag(Element*) {
    lookup_variable(obs_glideslope_signal);
    return number(obs_glideslope_signal) > 0.0 ? 0.0 : 1.0;
}

// The TO/FROM state as its integer.
uint32_t obs_to_from_state() {
    lookup_variable(obs_to_from);
    return integer(obs_to_from);
}

// Icon index: 1 (arrow shown) when the state is exactly FROM, else 0.
double KAV_CALLBACK obs_from_flag(Element*) {
    return obs_to_from_state() == 2 ? 1.0 : 0.0;
}

// Icon index: 1 (arrow shown) when the state is exactly TO, else 0.
double KAV_CALLBACK obs_to_flag(Element*) {
    return obs_to_from_state() == 1 ? 1.0 : 0.0;
}

// Pixels down: the glideslope deviation unchanged.
double KAV_CALLBACK obs_glideslope_y(Element*) {
    lookup_variable(obs_glideslope_deviation);
    return number(obs_glideslope_deviation);
}

// Pixels right: the course deviation unchanged.
double KAV_CALLBACK obs_deviation_x(Element*) {
    lookup_variable(obs_course_deviation);
    return number(obs_course_deviation);
}

// Pixels down: always 0.0, the course bar only moves sideways.
double KAV_CALLBACK obs_deviation_y(Element*) {
    return 0.0;
}

// Degrees clockwise: 360 minus the course, so the course stands under the index.
double KAV_CALLBACK obs_card_angle(Element* element) {
    return 360.0 - number(element_as<NeedleElement>(element).variable);
}

// Degrees clockwise: always 0.0, the index is fixed.
double KAV_CALLBACK obs_index_angle(Element*) {
    return 0.0;
}

// Degrees clockwise: three times the course.
double KAV_CALLBACK obs_knob_angle(Element* element) {
    return number(element_as<NeedleElement>(element).variable) * 3.0;
}

// Elements, leaf first. Every picture is drawn filtered. The nav flag
// is declared on token 53 like the GS flag; its callback reads token 58.
constexpr uint32_t obs_flags = image_flags::filtered;
constexpr Point obs_centre = {235, 235};     // the card's and the index's pivot
constexpr Point obs_ring_pivot = {186, 186}; // in the card and index bitmaps

NeedleElement obs_knob = needle_element(obs_header, nullptr, obs_knob_bitmap, {49, 429}, {30, 30},
                                        obs_course_token, 0, obs_knob_angle, obs_flags);
NeedleElement obs_index =
    needle_element(obs_header, element_list<obs_knob>, obs_index_bitmap, obs_centre, obs_ring_pivot,
                   obs_heading_token, 0, obs_index_angle, obs_flags);
NeedleElement obs_card =
    needle_element(obs_header, element_list<obs_index>, obs_card_bitmap, obs_centre, obs_ring_pivot,
                   obs_course_token, 0, obs_card_angle, obs_flags);
SliderElement obs_deviation_bar = slider_element(
    obs_header, element_list<obs_card>, obs_deviation_bar_bitmap, {226, 101},
    {obs_course_deviation_token, 1.0, obs_deviation_x}, {0, 1.0, obs_deviation_y}, obs_flags);
SliderElement obs_glideslope_bar = slider_element(
    obs_header, element_list<obs_deviation_bar>, obs_glideslope_bar_bitmap, {103, 224}, {0, 0.0},
    {obs_glideslope_deviation_token, 1.0, obs_glideslope_y}, obs_flags);
IconElement obs_to_arrow =
    icon_element(obs_header, element_list<obs_glideslope_bar>, obs_to_arrow_bitmap, {295, 180},
                 obs_to_from_token, 2, obs_to_flag, obs_flags);
IconElement obs_from_arrow =
    icon_element(obs_header, element_list<obs_to_arrow>, obs_from_arrow_bitmap, {295, 265},
                 obs_to_from_token, 2, obs_from_flag, obs_flags);
IconElement obs_gs_flag_icon =
    icon_element(obs_header, element_list<obs_from_arrow>, obs_gs_flag_bitmap, {135, 180},
                 obs_glideslope_signal_token, 2, obs_gs_flag, obs_flags);
IconElement obs_nav_flag_icon =
    icon_element(obs_header, element_list<obs_gs_flag_icon>, obs_nav_flag_bitmap, {250, 136},
                 obs_glideslope_signal_token, 2, obs_nav_flag, obs_flags);
StaticElement obs_background =
    background_element(obs_header, element_list<obs_nav_flag_icon>, obs_background_bitmap);

// Mouse list: two tooltip-only parents, then the knob's halves, which meet at
// x 50; the host sends their events itself.
constexpr uint32_t obs_tooltip = 0xAB75;
MouseRect obs_mouse[] = {
    mouse_parent(obs_tooltip),
    mouse_parent(obs_tooltip, 0, 0, 100, 80),
    mouse_end_parent(),
    mouse_parent(obs_tooltip, 82, 72, 30, 30),
    mouse_end_parent(),
    mouse_event(50, 387, 40, 80, cursor::up_arrow, click::left_repeat, obs_course_up_event),
    mouse_event(10, 387, 40, 80, cursor::down_arrow, click::left_repeat, obs_course_down_event),
    mouse_end_parent(),
    mouse_end_list(),
};

} // namespace

GaugeHeader obs_header =
    gauge_header<obs_header>("KAVOBS", element_list<obs_background>, obs_mouse);

} // namespace kav
