// Horizontal situation indicator: compass card, course pointer with its
// deviation bar and TO/FROM arrows, heading bug, NAV flag, glideslope pointers
// and the course and heading knobs. Every part that turns with the course is
// placed from the course relative to the heading.
#include "module/gauge_table.h"
#include "module/gauge_unit.h"

namespace kav {
namespace {

// Bitmaps (8 bits per pixel unless noted).
constexpr int32_t hsi_background_bitmap = 8704;     // 400 x 374, 24 bits: bezel, GS scales, knobs
constexpr int32_t hsi_card_bitmap = 8708;           // 265 x 265: compass card ring
constexpr int32_t hsi_course_pointer_bitmap = 8709; // 218 x 218: course arrow, deviation dots
constexpr int32_t hsi_heading_bug_bitmap = 8710;    // 28 x 109: bug at the far end from its pivot
constexpr int32_t hsi_heading_knob_bitmap = 8711;   // 58 x 56
constexpr int32_t hsi_course_knob_bitmap = 8712;    // 58 x 56
constexpr int32_t hsi_glideslope_bitmap = 8713;     // 327 x 23: a pointer at each end
constexpr int32_t hsi_nav_flag_bitmap = 8715;       // 8715-8716, 72 x 27: blank, NAV flag
constexpr int32_t hsi_hdg_flag_bitmap = 8717;       // 8717-8718, 72 x 27: blank, HDG flag
constexpr int32_t hsi_to_arrow_bitmap = 8719;       // 256 x 256, window 8720 (24 bits)
constexpr int32_t hsi_from_arrow_bitmap = 8721;     // 256 x 256, window 8722 (24 bits)
constexpr int32_t hsi_deviation_bar_bitmap = 8706;  // 154 x 154, window 8707 400 x 373
constexpr int32_t hsi_foreground_bitmap = 8714;     // 400 x 373, 24 bits: lubber line, aircraft

// Constants.
constexpr uint32_t hsi_heading_token = 81;      // degrees
constexpr uint32_t hsi_course_token = 45;       // degrees
constexpr uint32_t hsi_heading_bug_token = 855; // degrees
constexpr uint32_t hsi_course_deviation_token = 40;
constexpr uint32_t hsi_glideslope_deviation_token = 41;
constexpr uint32_t hsi_nav_signal_token = 49;           // truncates to 0 without a signal
constexpr uint32_t hsi_glideslope_available_token = 44; // 0 without a glideslope
constexpr uint32_t hsi_to_from_token = 43;              // integer: 1 TO, 2 FROM
constexpr double hsi_course_deviation_scale = 0.393701; // pixels per unit of token 40
constexpr double hsi_glideslope_scale = 0.67083;        // pixels per unit of token 41
constexpr double hsi_glideslope_parked = 120 * 0.67083; // where a deviation of 120 puts them
constexpr double hsi_glideslope_signal_minimum = 256.0; // token 49 below this parks the pointers
constexpr double hsi_arrow_hidden_y = 127.0;            // outside the arrows' circular window

// Key events.
constexpr uint32_t hsi_heading_bug_up_event = 0x10157;
constexpr uint32_t hsi_heading_bug_down_event = 0x10158;
constexpr uint32_t hsi_course_up_event = 0x1007F;
constexpr uint32_t hsi_course_down_event = 0x1007E;

// State: none. The records below are only read right after a lookup.
ModuleVar hsi_heading = {.token = hsi_heading_token};
ModuleVar hsi_course = {.token = hsi_course_token};
ModuleVar hsi_course_deviation = {.token = hsi_course_deviation_token};
ModuleVar hsi_nav_signal = {.token = hsi_nav_signal_token};
ModuleVar hsi_glideslope_available = {.token = hsi_glideslope_available_token};
ModuleVar hsi_to_from = {.token = hsi_to_from_token};

// Callbacks.

// The course relative to the heading, whole degrees: one less than course
// minus heading, modulo 360, from the truncated course.
int32_t hsi_relative_course(double course, double heading) {
    return truncate_to_int32(truncate_to_int32(course) + (359.0 - heading));
}

// A relative angle plus 360 as the unsigned 32-bit sum the pointers are driven
// with; the sum wraps rather than overflows for a relative angle past either end.
double hsi_turn(int32_t relative) {
    return static_cast<double>(static_cast<uint32_t>(relative) + 360u);
}

// Degrees clockwise: the card turns against the heading, -360 to 0.
double KAV_CALLBACK hsi_card_angle(Element* element) {
    return -number(element_as<NeedleElement>(element).variable);
}

// Degrees clockwise: relative course + 360, 359 to 1078.
double KAV_CALLBACK hsi_course_pointer_angle(Element* element) {
    double heading = number(element_as<NeedleElement>(element).variable);
    lookup_variable(hsi_course);
    return hsi_turn(hsi_relative_course(number(hsi_course), heading));
}

// Degrees clockwise: the bug relative to the heading + 360, the bug untruncated.
double KAV_CALLBACK hsi_heading_bug_angle(Element* element) {
    double bug = number(element_as<NeedleElement>(element).variable);
    lookup_variable(hsi_heading);
    return hsi_turn(truncate_to_int32((359.0 - number(hsi_heading)) + bug));
}

// Degrees clockwise: the truncated bug, 0 to 359.
double KAV_CALLBACK hsi_heading_knob_angle(Element* element) {
    return truncate_to_int32(number(element_as<NeedleElement>(element).variable));
}

// Degrees clockwise: the truncated course, 0 to 359.
double KAV_CALLBACK hsi_course_knob_angle(Element* element) {
    return truncate_to_int32(number(element_as<NeedleElement>(element).variable));
}

// Pixels: a fixed 25.0, which the slider's x scale of 0 cancels.
double KAV_CALLBACK hsi_glideslope_x(Element*) {
    return 25.0;
}

// Pixels down: the glideslope deviation scaled, or parked at 80.4996 without a
// glideslope signal.
double KAV_CALLBACK hsi_glideslope_y(Element* element) {
    lookup_variable(hsi_nav_signal);
    if (number(hsi_nav_signal) < hsi_glideslope_signal_minimum) {
        return hsi_glideslope_parked;
    }
    lookup_variable(hsi_glideslope_available);
    if (number(hsi_glideslope_available) == 0.0) {
        return hsi_glideslope_parked;
    }
    return number(element_as<SliderElement>(element).y_variable) * hsi_glideslope_scale;
}

// Icon index: 1 (flag shown) while the nav signal truncates to 0, else 0.
double KAV_CALLBACK hsi_nav_flag(Element*) {
    lookup_variable(hsi_nav_signal);
    return truncate_to_int32(number(hsi_nav_signal)) == 0 ? 1.0 : 0.0;
}

// Icon index: always 0, the HDG flag never shows.
double KAV_CALLBACK hsi_hdg_flag(Element*) {
    return 0.0;
}

// The TO/FROM state as its integer.
uint32_t hsi_to_from_state() {
    lookup_variable(hsi_to_from);
    return integer(hsi_to_from);
}

// Pixels down: 0.0 while the state is TO, else 127.0 (out of view).
double KAV_CALLBACK hsi_to_y(Element*) {
    return hsi_to_from_state() == 1 ? 0.0 : hsi_arrow_hidden_y;
}

// Pixels down: 0.0 while the state is FROM, else 127.0 (out of view).
double KAV_CALLBACK hsi_from_y(Element*) {
    return hsi_to_from_state() == 2 ? 0.0 : hsi_arrow_hidden_y;
}

// Degrees before the angle scale 1.0: 360 minus the course pointer's turn, the
// negated relative course, so the arrows turn with the pointer.
double KAV_CALLBACK hsi_to_from_angle(Element* element) {
    double heading = number(element_as<SpriteElement>(element).angle_variable);
    lookup_variable(hsi_course);
    return 360.0 - hsi_turn(hsi_relative_course(number(hsi_course), heading));
}

// Pixels before the x scale -1.0: the course deviation scaled, +-50.
double KAV_CALLBACK hsi_deviation_x(Element*) {
    lookup_variable(hsi_course_deviation);
    return number(hsi_course_deviation) * hsi_course_deviation_scale;
}

// Degrees before the angle scale -1.0: the course pointer's turn, 359 to 1078.
double KAV_CALLBACK hsi_deviation_angle(Element*) {
    lookup_variable(hsi_course);
    lookup_variable(hsi_heading);
    return hsi_turn(hsi_relative_course(number(hsi_course), number(hsi_heading)));
}

// The knob halves send one key event each, value 0 for the bug and 1 for the
// course.
constexpr MouseCallback hsi_heading_down = send_on_click<hsi_heading_bug_down_event, 0>;
constexpr MouseCallback hsi_heading_up = send_on_click<hsi_heading_bug_up_event, 0>;
constexpr MouseCallback hsi_course_down = send_on_click<hsi_course_down_event, 1>;
constexpr MouseCallback hsi_course_up = send_on_click<hsi_course_up_event, 1>;

// Elements, leaf first. The TO and FROM arrows turn with the course
// pointer about the card's centre and are shown or taken out of their window by
// y; the card, pointers and knobs have no calibration, so each callback gives
// the turn.
constexpr Point hsi_card_centre = {198, 193};
constexpr Point hsi_arrow_window = {67, 63};
constexpr ScaledAxis hsi_arrow_angle = {hsi_heading_token, 1.0, hsi_to_from_angle};

StaticElement hsi_foreground = background_element(hsi_header, nullptr, hsi_foreground_bitmap);
SpriteElement hsi_deviation_bar =
    sprite_element(hsi_header, element_list<hsi_foreground>, hsi_deviation_bar_bitmap, {0, 0},
                   {198, 197}, {0, -1.0, hsi_deviation_x}, {0, 0.0},
                   {hsi_heading_token, -1.0, hsi_deviation_angle}, 1.0f, image_flags::transparent);
SpriteElement hsi_from_arrow = sprite_element(
    hsi_header, element_list<hsi_deviation_bar>, hsi_from_arrow_bitmap, hsi_arrow_window,
    hsi_card_centre, {0, 1.0}, {0, 1.0, hsi_from_y}, hsi_arrow_angle, 1.0f, image_flags::filtered);
SpriteElement hsi_to_arrow = sprite_element(
    hsi_header, element_list<hsi_from_arrow>, hsi_to_arrow_bitmap, hsi_arrow_window,
    hsi_card_centre, {0, 1.0}, {0, 1.0, hsi_to_y}, hsi_arrow_angle, 1.0f, image_flags::filtered);
IconElement hsi_hdg_flag_icon =
    icon_element(hsi_header, element_list<hsi_to_arrow>, hsi_hdg_flag_bitmap, {164, 61}, 0, 2,
                 hsi_hdg_flag, image_flags::filtered);
IconElement hsi_nav_flag_icon = icon_element(hsi_header, element_list<hsi_hdg_flag_icon>,
                                             hsi_nav_flag_bitmap, {80, 61}, 0, 2, hsi_nav_flag);
SliderElement hsi_glideslope = slider_element(
    hsi_header, element_list<hsi_nav_flag_icon>, hsi_glideslope_bitmap, {35, 185},
    {0, 0.0, hsi_glideslope_x}, {hsi_glideslope_deviation_token, 1.0, hsi_glideslope_y});
NeedleElement hsi_course_knob =
    needle_element(hsi_header, element_list<hsi_glideslope>, hsi_course_knob_bitmap, {52, 318},
                   {29, 28}, hsi_course_token, 18, hsi_course_knob_angle);
NeedleElement hsi_heading_knob =
    needle_element(hsi_header, element_list<hsi_course_knob>, hsi_heading_knob_bitmap, {361, 323},
                   {29, 28}, hsi_heading_bug_token, 18, hsi_heading_knob_angle);
NeedleElement hsi_heading_bug =
    needle_element(hsi_header, element_list<hsi_heading_knob>, hsi_heading_bug_bitmap,
                   hsi_card_centre, {19, 131}, hsi_heading_bug_token, 18, hsi_heading_bug_angle);
NeedleElement hsi_course_pointer =
    needle_element(hsi_header, element_list<hsi_heading_bug>, hsi_course_pointer_bitmap, {198, 197},
                   {109, 109}, hsi_heading_token, 18, hsi_course_pointer_angle);
NeedleElement hsi_card =
    needle_element(hsi_header, element_list<hsi_course_pointer>, hsi_card_bitmap, hsi_card_centre,
                   {132, 132}, hsi_heading_token, 6, hsi_card_angle);
StaticElement hsi_background =
    background_element(hsi_header, element_list<hsi_card>, hsi_background_bitmap);

// Mouse list: each knob's left half turns its value down, the right half up;
// the course halves overlap for x 40 to 47.
constexpr uint32_t hsi_tooltip = 0xAB36;
constexpr MouseRect hsi_controls[] = {
    mouse_callback(324, 284, 30, 50, cursor::down_arrow, click::left_repeat, hsi_heading_down),
    mouse_callback(356, 284, 30, 50, cursor::up_arrow, click::left_repeat, hsi_heading_up),
    mouse_callback(18, 284, 30, 50, cursor::down_arrow, click::left_repeat, hsi_course_down),
    mouse_callback(40, 284, 30, 50, cursor::up_arrow, click::left_repeat, hsi_course_up),
};
auto hsi_mouse = controls_mouse(hsi_tooltip, hsi_controls, {150, 150});

} // namespace

GaugeHeader hsi_header =
    gauge_header<hsi_header>("HSI", element_list<hsi_background>, hsi_mouse.data());

} // namespace kav
