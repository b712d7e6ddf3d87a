// The transponder head: the simulator's code in four digit windows with their
// step areas, and the mode knob, IDENT button and reply lamp, which live only
// in the module. The lamp flashes on a random wait in ON and ALT, lights
// steadily for an ident or a test, and is dark unless avionics_power is 1.
#include "module/gauge_table.h"
#include "module/gauge_unit.h"
#include "module/shared_state.h"

#include <cstdlib>

namespace kav {
namespace {

// Bitmaps, all 24 bits per pixel.
constexpr int32_t xpndr_background_bitmap = 4395; // 957 x 236
constexpr int32_t reply_lamp_bitmap = 4440;       // 70 x 39 each: dark, lit amber
constexpr int32_t mode_knob_bitmap = 4464;        // 59 x 56 each: OFF, SBY, ON, ALT, TST

// Key events; the host sends the digit steps itself.
constexpr uint32_t thousands_up_event = 0x10073;
constexpr uint32_t hundreds_up_event = 0x10074;
constexpr uint32_t tens_up_event = 0x10075;
constexpr uint32_t units_up_event = 0x10076;
constexpr uint32_t thousands_down_event = 0x10397;
constexpr uint32_t hundreds_down_event = 0x10398;
constexpr uint32_t tens_down_event = 0x10399;
constexpr uint32_t units_down_event = 0x1039A;
constexpr uint32_t panel_open_event = 0x100B3;

// Constants.

// The host's service id after the panel opens.
constexpr int32_t panel_open_service = 3;

// Knob positions.
constexpr double mode_off = 0.0;
constexpr double mode_standby = 1.0;
constexpr double mode_on = 2.0;
constexpr double mode_altitude = 3.0;
constexpr double mode_test = 4.0;

// Seconds an ident or a test keeps the lamp lit.
constexpr double steady_seconds = 19.0;
// A flash waits 1 to flash_waits whole seconds dark, then lights for a second.
constexpr int flash_waits = 5;
constexpr double flash_seconds = 1.0;

// State.

// Times are token 557 seconds; the flags 0.0 or 1.0.
double xpdr_mode = mode_on;
double xpdr_reply_light = 0.0;
double xpdr_ident_active = 0.0;
double xpdr_ident_start = 0.0;
double xpdr_test_start = 0.0;
double xpdr_cycle_active = 0.0;
double xpdr_cycle_start = 0.0;
double xpdr_cycle_wait = 0.0;

// The clock of every timing rule here.
ModuleVar simulation_time = {.token = 557};

// Callbacks.
double now() {
    lookup_variable(simulation_time);
    return number(simulation_time);
}

// Writes the code's binary-coded decimal digit `shift` bits up (token 38, an
// integer) and returns the whole code. A nibble above 9 gives two characters,
// bounded by the host's buffer.
template <int shift> double KAV_CALLBACK code_digit(Element* element) {
    auto& string = element_as<StringElement>(element);
    const uint32_t code = integer(string.variables[0]);
    write_text(string, "%d", static_cast<int>((code >> shift) & 0xF));
    return static_cast<double>(code);
}

// Leaves the knob where it is when it is already there.
template <double mode> void select_mode() {
    if (xpdr_mode != mode) {
        xpdr_mode = mode;
        xpdr_reply_light = 0.0;
    }
}

// The reply lamp outside a test or an ident: a new wait is drawn on the
// update after a cycle ends; in OFF and SBY the lamp never lights here.
double flash_cycle() {
    if (xpdr_cycle_active == 0.0) {
        xpdr_cycle_wait = static_cast<double>(std::rand() % flash_waits + 1);
        xpdr_cycle_start = now();
        xpdr_cycle_active = 1.0;
        return xpdr_reply_light;
    }
    const double time = now();
    const double lit_from = xpdr_cycle_start + xpdr_cycle_wait;
    if (time < lit_from) {
        xpdr_reply_light = 0.0;
    } else if (xpdr_mode == mode_on || xpdr_mode == mode_altitude) {
        xpdr_reply_light = 1.0;
    }
    if (lit_from + flash_seconds < time) {
        xpdr_cycle_active = 0.0;
    }
    return xpdr_reply_light;
}

// Sends the panel-open event on service id 3 and ignores every other id.
void KAV_CALLBACK xpdr_gauge_callback(GaugeHeader*, int32_t service_id, uint32_t) {
    if (service_id == panel_open_service) {
        send_event(panel_open_event, 0);
    }
}

// The digit windows, thousands to units.
constexpr ElementCallback xpdr_digit_thousands = code_digit<12>;
constexpr ElementCallback xpdr_digit_hundreds = code_digit<8>;
constexpr ElementCallback xpdr_digit_tens = code_digit<4>;
constexpr ElementCallback xpdr_digit_units = code_digit<0>;

// Turns the knob to OFF and darkens the lamp.
void turn_off() {
    xpdr_mode = mode_off;
    xpdr_reply_light = 0.0;
}

// Starts, or restarts, a test with the lamp lit.
void start_test() {
    xpdr_mode = mode_test;
    xpdr_reply_light = 1.0;
    xpdr_test_start = now();
}

constexpr MouseCallback xpdr_click_off = on_click<turn_off>;
constexpr MouseCallback xpdr_click_sby = on_click<select_mode<mode_standby>>;
constexpr MouseCallback xpdr_click_on = on_click<select_mode<mode_on>>;
constexpr MouseCallback xpdr_click_alt = on_click<select_mode<mode_altitude>>;
constexpr MouseCallback xpdr_click_tst = on_click<start_test>;

// With the avionics on and the knob off OFF: starts an ident if the lamp is
// dark, else darkens it until the next update.
void press_ident() {
    if (!avionics_powered() || !(xpdr_mode > mode_off)) {
        return;
    }
    if (xpdr_reply_light == 0.0) {
        xpdr_reply_light = 1.0;
        xpdr_ident_active = 1.0;
        xpdr_ident_start = now();
    } else {
        xpdr_reply_light = 0.0;
    }
}

constexpr MouseCallback xpdr_ident_click = on_click<press_ident>;

// Knob image 0 OFF to 4 TST; a test returns the knob to ALT after 19 seconds,
// powered or not.
double KAV_CALLBACK xpdr_mode_icon(Element*) {
    if (xpdr_mode == mode_test) {
        if (now() < xpdr_test_start + steady_seconds) {
            xpdr_reply_light = 1.0;
        } else {
            xpdr_reply_light = 0.0;
            xpdr_mode = mode_altitude;
        }
    }
    return xpdr_mode;
}

// Lamp image 0 dark or 1 lit.
double KAV_CALLBACK xpdr_reply_icon(Element*) {
    if (!avionics_powered()) {
        return 0.0;
    }
    if (xpdr_mode == mode_test) {
        return xpdr_reply_light;
    }
    if (xpdr_ident_active == 1.0) {
        if (now() < xpdr_ident_start + steady_seconds) {
            xpdr_reply_light = 1.0;
        } else {
            xpdr_reply_light = 0.0;
            xpdr_ident_active = 0.0;
        }
        return xpdr_reply_light;
    }
    return flash_cycle();
}

// Elements, leaf first. The digit windows show a single character each.
constexpr TextFace digit_face = {"TAHOMA", 0xFFFFFF, 0x000000};
constexpr TextBox digit_box = {45, 50};
constexpr TextTokens digit_tokens = {38, unread_token};

StringElement units_window = string_element(xpndr_header, nullptr, {825, 41}, digit_box, 1,
                                            digit_tokens, xpdr_digit_units, digit_face);
StringElement tens_window = string_element(xpndr_header, element_list<units_window>, {669, 41},
                                           digit_box, 1, digit_tokens, xpdr_digit_tens, digit_face);
StringElement hundreds_window =
    string_element(xpndr_header, element_list<tens_window>, {512, 41}, digit_box, 1, digit_tokens,
                   xpdr_digit_hundreds, digit_face);
StringElement thousands_window =
    string_element(xpndr_header, element_list<hundreds_window>, {356, 41}, digit_box, 1,
                   digit_tokens, xpdr_digit_thousands, digit_face);
IconElement mode_knob = icon_element(xpndr_header, element_list<thousands_window>, mode_knob_bitmap,
                                     {81, 105}, 0, 5, xpdr_mode_icon);
IconElement reply_lamp = icon_element(xpndr_header, element_list<mode_knob>, reply_lamp_bitmap,
                                      {218, 66}, 0, 2, xpdr_reply_icon, image_flags::text_window);
StaticElement background =
    background_element(xpndr_header, element_list<reply_lamp>, xpndr_background_bitmap);

// Mouse list.
constexpr uint32_t xpndr_tooltip = 0xA70A;

constexpr MouseRect xpndr_controls[] = {
    mouse_event(342, 104, 30, 66, cursor::down_arrow, click::left_single, thousands_down_event),
    mouse_event(380, 104, 30, 66, cursor::up_arrow, click::left_single, thousands_up_event),
    mouse_event(504, 104, 30, 66, cursor::down_arrow, click::left_single, hundreds_down_event),
    mouse_event(542, 104, 30, 66, cursor::up_arrow, click::left_single, hundreds_up_event),
    mouse_event(664, 104, 30, 66, cursor::down_arrow, click::left_single, tens_down_event),
    mouse_event(702, 104, 30, 66, cursor::up_arrow, click::left_single, tens_up_event),
    mouse_event(822, 104, 30, 66, cursor::down_arrow, click::left_single, units_down_event),
    mouse_event(860, 104, 30, 66, cursor::up_arrow, click::left_single, units_up_event),
    mouse_callback(235, 160, 40, 40, cursor::hand, click::left_single, xpdr_ident_click),
    mouse_callback(36, 112, 40, 26, cursor::hand, click::left_single, xpdr_click_off),
    mouse_callback(47, 75, 40, 26, cursor::hand, click::left_single, xpdr_click_sby),
    mouse_callback(95, 60, 40, 26, cursor::hand, click::left_single, xpdr_click_on),
    mouse_callback(144, 75, 40, 26, cursor::hand, click::left_single, xpdr_click_alt),
    mouse_callback(155, 108, 40, 26, cursor::hand, click::left_single, xpdr_click_tst),
};
auto xpndr_mouse = controls_mouse(xpndr_tooltip, xpndr_controls);

} // namespace

GaugeHeader xpndr_header = gauge_header<xpndr_header>("KAVRadioXpndr", element_list<background>,
                                                      xpndr_mouse.data(), xpdr_gauge_callback);

} // namespace kav
